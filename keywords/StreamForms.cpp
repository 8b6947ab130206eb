// StreamForms.cpp - both lists as component-stream values, with the two older entry layouts.
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Stream.h"

namespace Lexigraf {

namespace {

// Bit 7 of the stored options marks the current entry layout.
constexpr std::int32_t CurrentLayout = 0x80;

// Peeks the type of the value after the current field. The optional integer fields are told apart
// from the string that begins the next entry, or from the end of the list.
bool NextIsInteger(TReader& reader)
{
    const TValueType type = reader.NextValue();
    return type == TValueType::vaInt8 || type == TValueType::vaInt16 || type == TValueType::vaInt32;
}

} // namespace

// The last argument makes the filer store "Strings" only when the list has entries, so an empty
// list writes nothing and a later load keeps whatever the list already holds.
void TKeywordList::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        "Strings", [this](TReader& reader) { ReadStrings(reader); }, [this](TWriter& writer) { WriteStrings(writer); },
        GetCount() > 0);
}

void TKeywordList::ReadStrings(TReader& reader)
{
    reader.ReadListBegin();
    UpdateScope scope(*this);
    Clear();
    while (!reader.EndOfList()) {
        auto entry = std::make_unique<TKeyInfoLen>();
        entry->Keyword = reader.ReadString();
        const std::int32_t options = reader.ReadInteger();
        // Bit 7 is stripped, so Options keeps only the real option bits; a stored 0x83, for
        // example, gives Options 0x03 and the current layout.
        entry->Options = static_cast<std::uint8_t>(options & ~CurrentLayout);
        entry->Style = static_cast<std::uint8_t>(reader.ReadInteger());
        entry->ContextNum = reader.ReadInteger();
        entry->Cursor = static_cast<std::int16_t>(reader.ReadInteger());
        entry->Background = reader.ReadInteger();
        entry->Foreground = reader.ReadInteger();
        // There are three layouts. The current one (bit 7 set) always has Scope, Priority and
        // Reserved. The older one may have Scope and Priority. The oldest stops after Foreground,
        // which leaves those fields as the new entry set them.
        if ((options & CurrentLayout) != 0) {
            entry->Scope = reader.ReadInteger();
            entry->Priority = reader.ReadInteger();
            entry->Reserved = reader.ReadInteger();
        } else if (NextIsInteger(reader)) {
            entry->Scope = reader.ReadInteger();
            entry->Priority = reader.ReadInteger();
        }
        AppendEntry(std::move(entry));
    }
    reader.ReadListEnd();
}

void TKeywordList::WriteStrings(TWriter& writer) const
{
    writer.WriteListBegin();
    for (const auto& entry : FKeyList) {
        writer.WriteString(entry->Keyword);
        // Every entry is written in the current layout with bit 7 set, so older streams are
        // rewritten in the current form when they are saved.
        writer.WriteInteger(entry->Options | CurrentLayout);
        writer.WriteInteger(entry->Style);
        writer.WriteInteger(entry->ContextNum);
        writer.WriteInteger(entry->Cursor);
        writer.WriteInteger(entry->Background);
        writer.WriteInteger(entry->Foreground);
        writer.WriteInteger(entry->Scope);
        writer.WriteInteger(entry->Priority);
        writer.WriteInteger(entry->Reserved);
    }
    writer.WriteListEnd();
}

void TStartStopKeyList::DefineProperties(TFiler& filer)
{
    // As with the keyword list, "Keys" is stored only when the list holds at least one entry.
    filer.DefineProperty(
        "Keys", [this](TReader& reader) { ReadKeys(reader); }, [this](TWriter& writer) { WriteKeys(writer); },
        Count() > 0);
}

void TStartStopKeyList::ReadKeys(TReader& reader)
{
    reader.ReadListBegin();
    Clear();
    while (!reader.EndOfList()) {
        const std::string startKey = reader.ReadString();
        const std::string stopKey = reader.ReadString();
        const std::int32_t options = reader.ReadInteger();
        const auto style = static_cast<std::uint8_t>(reader.ReadInteger());
        const std::int32_t contextNum = reader.ReadInteger();
        const auto cursor = static_cast<std::int16_t>(reader.ReadInteger());
        const TColor background = reader.ReadInteger();
        const TColor foreground = reader.ReadInteger();
        bool extra = false;
        std::int32_t scope = 0, priority = 0, flagsAndReserved = 0, escapeChar = 0;
        // In the middle layout, Scope and Priority come before the ParEnd boolean. Because the
        // next value is otherwise that boolean, an integer here can only mean that layout.
        if (NextIsInteger(reader)) {
            scope = reader.ReadInteger();
            priority = reader.ReadInteger();
            extra = true;
        }
        const bool parEnd = reader.ReadBoolean();
        // In the current layout, Scope, Priority and one packed integer follow the boolean. Those
        // values overwrite anything read at the check above.
        if ((options & CurrentLayout) != 0) {
            scope = reader.ReadInteger();
            priority = reader.ReadInteger();
            flagsAndReserved = reader.ReadInteger();
            extra = true;
            // The next entry begins with a string and the list ends with its end marker, so an integer here
            // is the escape character.
            if (NextIsInteger(reader))
                escapeChar = reader.ReadInteger();
        }
        const int index = AddKey(startKey, stopKey, static_cast<std::uint8_t>(options & ~CurrentLayout), style,
                                 contextNum, cursor, background, foreground, parEnd);
        // Entries in the oldest layout keep the record exactly as AddKey built it.
        if (extra) {
            StartStopInfo& rec = *ItemPtr(index);
            rec.Scope = scope;
            rec.Priority = priority;
            // The packed integer holds Flags in its low four bits and Reserved above them; 0x23
            // gives Reserved 2 and Flags 3.
            rec.Reserved = flagsAndReserved >> 4;
            // ParEnd comes from the stored boolean, so a true boolean sets it even when the packed
            // low bits lack it.
            rec.Flags = static_cast<std::uint8_t>((flagsAndReserved & 0x0F) | (parEnd ? ParEnd : 0));
            rec.EscapeChar = static_cast<std::uint8_t>(escapeChar);
        }
    }
    reader.ReadListEnd();
    // Cleared after the entries have been replaced, so the flag no longer vouches for the old
    // list.
    FPrepared = false;
}

void TStartStopKeyList::WriteKeys(TWriter& writer) const
{
    writer.WriteListBegin();
    for (int i = 0; i < Count(); ++i) {
        const StartStopInfo& rec = *ItemPtr(i);
        writer.WriteString(rec.StartKey);
        writer.WriteString(rec.StopKey);
        writer.WriteInteger(rec.Options | CurrentLayout);
        writer.WriteInteger(rec.Style);
        writer.WriteInteger(rec.ContextNum);
        writer.WriteInteger(rec.Cursor);
        writer.WriteInteger(rec.Background);
        writer.WriteInteger(rec.Foreground);
        // The boolean goes before Scope, Priority and the packed integer, which is the
        // current-layout order ReadKeys expects when bit 7 is set.
        writer.WriteBoolean((rec.Flags & ParEnd) != 0);
        writer.WriteInteger(rec.Scope);
        writer.WriteInteger(rec.Priority);
        // Reserved shares the last integer with Flags, above its low four bits.
        writer.WriteInteger(static_cast<std::int32_t>(rec.Flags | (static_cast<std::uint32_t>(rec.Reserved) << 4)));
        // Written only for entries that have one, so lists without escapes keep their bytes.
        if (rec.EscapeChar != 0)
            writer.WriteInteger(rec.EscapeChar);
    }
    writer.WriteListEnd();
}

} // namespace Lexigraf
