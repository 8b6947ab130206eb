// TextForms.cpp - the name=fields line forms of both lists, base and extended readers, and the writers.
#include "keywords/TextForms.h"

#include <array>
#include <cstring>
#include <exception>

#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Exceptions.h"
#include "platform/IntConv.h"
#include "platform/Strings.h"

namespace Lexigraf {

std::int32_t ReadIntField(const char*& cursor)
{
    const char* end = std::strchr(cursor, ',');
    if (end == nullptr)
        end = cursor + std::strlen(cursor);
    const std::int32_t value = StrToInt(std::string_view(cursor, static_cast<std::size_t>(end - cursor)));
    cursor = *end == ',' ? end + 1 : end;
    return value;
}

std::size_t FindNameEnd(std::string_view line, std::size_t from) noexcept
{
    return from < line.size() ? line.find('=', from) : std::string_view::npos;
}

namespace {

// The numbers of one line; Extra tells whether the extended fields after the base ones were there, Last
// whether the optional field after those was.
struct LineFields {
    std::array<std::int32_t, 10> Value{};
    bool Extra = false;
    bool Last = false;
};

// What a reader takes from a line: the base fields, and when extended, two more when anything follows
// them and then, for start-stop lines, one optional field (the escape character).
struct LineShape {
    int BaseCount;
    bool Extended;
    bool OptionalLast;
};

LineFields ReadFields(const char* cursor, const LineShape& shape)
{
    LineFields fields;
    const int baseCount = shape.BaseCount;
    for (int i = 0; i < baseCount; ++i)
        fields.Value[i] = ReadIntField(cursor);
    if (shape.Extended && *cursor != '\0') {
        fields.Value[baseCount] = ReadIntField(cursor);
        fields.Value[baseCount + 1] = ReadIntField(cursor);
        fields.Extra = true;
        if (shape.OptionalLast && *cursor != '\0') {
            fields.Value[baseCount + 2] = ReadIntField(cursor);
            fields.Last = true;
        }
    }
    return fields;
}

// Whether count fields follow the cursor in the shape the conversion takes: an optional sign and digits,
// each ended by ',' or, the last one, by the line end.
bool HasFieldShape(const char* cursor, int count) noexcept
{
    for (int i = 0; i < count; ++i) {
        if (*cursor == '+' || *cursor == '-')
            ++cursor;
        if (*cursor < '0' || *cursor > '9')
            return false;
        while (*cursor >= '0' && *cursor <= '9')
            ++cursor;
        if (*cursor == ',')
            ++cursor;
        else if (*cursor != '\0' || i + 1 < count)
            return false;
    }
    return true;
}

// Splits at the first '=' from the second character on. When the fields after it do not convert, each
// later '=' is tried in turn, so a name holding '=' ("<=") reads back; lines the first split reads keep
// reading the same way, and when no split converts, the first split's error is raised.
// Returns false for a line without '=', which is skipped.
bool SplitLine(const std::string& line, const LineShape& shape, std::string& name, LineFields& fields)
{
    std::size_t p = FindNameEnd(line);
    if (p == std::string::npos)
        return false;
    std::exception_ptr firstError;
    for (bool first = true;; first = false) {
        // A later split is tried only where numbers follow it. A shape check stops at the next '=', so a
        // line with many '=' costs its length once instead of once per '='.
        if (first || HasFieldShape(line.c_str() + p + 1, shape.BaseCount)) {
            try {
                fields = ReadFields(line.c_str() + p + 1, shape);
                name = line.substr(0, p);
                return true;
            } catch (const EConvertError&) {
                if (!firstError)
                    firstError = std::current_exception();
            }
        }
        p = line.find('=', p + 1);
        if (p == std::string::npos)
            std::rethrow_exception(firstError);
    }
}

constexpr int KeywordBaseFields = 6;
constexpr int StartStopBaseFields = 7;

// extList is the list itself when it reads the extended form, else null.
void ReadKeywordLines(TKeywordList& list, TExtKeywordList* extList, const TStrings& source)
{
    const bool extended = extList != nullptr;
    TKeywordList::UpdateScope scope(list);
    list.Clear();
    std::string name;
    LineFields f;
    for (int i = 0; i < source.GetCount(); ++i) {
        if (!SplitLine(source.Get(i), {KeywordBaseFields, extended, false}, name, f))
            continue;
        const auto& v = f.Value;
        if (extList != nullptr)
            extList->AddExtKeyword(name, static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                                   static_cast<std::int16_t>(v[2]), static_cast<std::int16_t>(v[6]),
                                   static_cast<std::int16_t>(v[7]), static_cast<std::int16_t>(v[3]), v[4], v[5]);
        else
            list.AddKeyword(name, static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]), v[2],
                            static_cast<std::int16_t>(v[3]), v[4], v[5]);
    }
}

// extList is the list itself when it reads the extended form, else null.
void ReadStartStopLines(TStartStopKeyList& list, TExtStartStopList* extList, const TStrings* source)
{
    const bool extended = extList != nullptr;
    list.Clear();
    if (source == nullptr)
        return;
    std::string name, startKey, stopKey;
    LineFields f;
    for (int i = 0; i < source->GetCount(); ++i) {
        if (!SplitLine(source->Get(i), {StartStopBaseFields, extended, true}, name, f))
            continue;
        SplitStartStopName(name, startKey, stopKey);
        const auto& v = f.Value;
        const auto options = static_cast<std::uint8_t>(v[0]);
        const auto style = static_cast<std::uint8_t>(v[1]);
        const auto cursor = static_cast<std::int16_t>(v[3]);
        if (extList != nullptr) {
            // A base line's seventh field only says whether the range ends at the paragraph end.
            const auto flags = f.Extra ? static_cast<std::uint8_t>(v[6]) : std::uint8_t(v[6] != 0 ? ParEnd : 0);
            extList->AddExtKey(startKey, stopKey, options, style, static_cast<std::int16_t>(v[2]),
                               f.Extra ? static_cast<std::int16_t>(v[7]) : std::int16_t(0),
                               f.Extra ? static_cast<std::int16_t>(v[8]) : std::int16_t(0), cursor, v[4], v[5], flags,
                               f.Last ? static_cast<std::uint8_t>(v[9]) : std::uint8_t(0));
        } else {
            list.AddKey(startKey, stopKey, options, style, v[2], cursor, v[4], v[5], (v[6] & 1) != 0);
        }
    }
}

void AppendField(std::string& line, std::int32_t value)
{
    line += std::to_string(value);
    line += ',';
}

} // namespace

void TKeywordList::ReadFromStrings(const TStrings& source)
{
    ReadKeywordLines(*this, nullptr, source);
}

void TExtKeywordList::ReadFromStrings(const TStrings& source)
{
    ReadKeywordLines(*this, this, source);
}

void TKeywordList::WriteToStrings(TStrings* dest) const
{
    if (dest == nullptr)
        return;
    dest->Clear();
    for (const auto& entry : FKeyList) {
        std::string line = entry->Keyword;
        line += '=';
        for (std::int32_t value :
             {std::int32_t(entry->Options), std::int32_t(entry->Style), entry->ContextNum, std::int32_t(entry->Cursor),
              entry->Background, entry->Foreground, entry->Scope, entry->Priority})
            AppendField(line, value);
        dest->Add(line);
    }
}

void TStartStopKeyList::ReadFromStrings(const TStrings* source)
{
    ReadStartStopLines(*this, nullptr, source);
}

void TExtStartStopList::ReadFromStrings(const TStrings* source)
{
    ReadStartStopLines(*this, this, source);
}

void TStartStopKeyList::WriteToStrings(TStrings* dest) const
{
    if (dest == nullptr)
        return;
    dest->Clear();
    for (int i = 0; i < Count(); ++i) {
        const StartStopInfo& rec = *ItemPtr(i);
        std::string line = rec.StartKey + '|' + rec.StopKey + '=';
        for (std::int32_t value :
             {std::int32_t(rec.Options), std::int32_t(rec.Style), rec.ContextNum, std::int32_t(rec.Cursor),
              rec.Background, rec.Foreground, std::int32_t(rec.Flags), rec.Scope, rec.Priority})
            AppendField(line, value);
        // Only entries with an escape carry the tenth field, so lists without escapes read as before.
        if (rec.EscapeChar != 0)
            AppendField(line, rec.EscapeChar);
        dest->Add(line);
    }
}

void SplitStartStopName(const std::string& name, std::string& startKey, std::string& stopKey)
{
    const std::size_t bar = name.find('|');
    if (bar == std::string::npos) {
        startKey = name;
        stopKey.clear();
    } else {
        startKey = name.substr(0, bar);
        stopKey = name.substr(bar + 1);
    }
}

} // namespace Lexigraf
