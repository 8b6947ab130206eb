// KeywordList.cpp - keyword entries, their update bracket and the recompute of the derived match data.
#include "keywords/KeywordList.h"

#include "platform/Exceptions.h"

namespace Lexigraf {

// Returns the entry's Keyword as written, never the upper-cased MatchKey.
std::string TKeywordList::Get(int index) const
{
    CheckIndex(index);
    return FKeyList[index]->Keyword;
}

const TKeyInfoLen& TKeywordList::Item(int index) const
{
    CheckIndex(index);
    return *FKeyList[index];
}

void TKeywordList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
}

void TKeywordList::Insert(int index, const std::string& s)
{
    // index may equal the count, which appends. The new entry has only its keyword, with every
    // attribute at its default, and passing the unchanged FUpdating to SetUpdateState recomputes
    // only outside an update bracket.
    if (index < 0 || index > GetCount())
        IndexError(index);
    auto entry = std::make_unique<TKeyInfoLen>();
    entry->Keyword = s;
    FKeyList.insert(FKeyList.begin() + index, std::move(entry));
    SetUpdateState(FUpdating);
}

void TKeywordList::Delete(int index)
{
    CheckIndex(index);
    FKeyList.erase(FKeyList.begin() + index);
    SetUpdateState(FUpdating);
}

void TKeywordList::Clear()
{
    FKeyList.clear();
    SetUpdateState(FUpdating);
}

void TKeywordList::Assign(const TStrings& source)
{
    // Sources that are not keyword lists take the generic string copy. Self-assignment returns
    // early, since Clear would otherwise free the very entries about to be copied.
    const auto* keywords = dynamic_cast<const TKeywordList*>(&source);
    if (keywords == nullptr) {
        TStrings::Assign(source);
        return;
    }
    if (keywords == this)
        return;
    UpdateScope scope(*this);
    Clear();
    // Copies every field, derived ones included. Entries are pushed directly, so MatchKey and
    // KeyLen for this list's CaseMode come from the next Recompute, not from the copy.
    for (const auto& entry : keywords->FKeyList)
        FKeyList.push_back(std::make_unique<TKeyInfoLen>(*entry));
}

int TKeywordList::AddKeyword(const std::string& keyword, std::uint8_t options, std::uint8_t style,
                             std::int32_t contextNum, std::int16_t cursor, TColor background, TColor foreground)
{
    auto entry = std::make_unique<TKeyInfoLen>();
    entry->Options = options;
    entry->Style = style;
    entry->ContextNum = contextNum;
    entry->Cursor = cursor;
    entry->Background = background;
    entry->Foreground = foreground;
    entry->Keyword = keyword;
    return AppendEntry(std::move(entry));
}

int TKeywordList::AppendEntry(std::unique_ptr<TKeyInfoLen> entry)
{
    FKeyList.push_back(std::move(entry));
    SetUpdateState(FUpdating);
    return GetCount() - 1;
}

void TKeywordList::GetKeyInfo(int index, KeyInfo& info) const
{
    // Copies only the KeyInfo base part of the entry, the six fields Options through Foreground.
    info = static_cast<const KeyInfo&>(Item(index));
}

void TKeywordList::SetCaseMode(TpmUpperCase mode)
{
    // An unchanged mode returns without touching the generation or the match keys.
    if (mode == FCaseMode)
        return;
    FCaseMode = mode;
    SetUpdateState(FUpdating);
}

void TKeywordList::SetUpdateState(bool updating)
{
    // Every mutator calls this with the current FUpdating, so storing it and recomputing only when
    // it is false is what defers all recomputes inside a bracket.
    FUpdating = updating;
    if (!updating)
        Recompute();
}

// Rewrites KeyLen of every entry: the regular-expression highlighter detects list changes by its mark there.
void TKeywordList::Recompute()
{
    ++FGeneration;
    // Summary starts with MatchCase and loses it at the first entry without it, while bits 2 and 3
    // are or-ed in. For entries with Options 1 and 5, Summary ends at 5; add one with Options 2
    // and it ends at 4.
    FSummary = MatchCase;
    FMaxKeyLen = 0;
    const TUpperFunc upper = GetUpperFunc(FCaseMode);
    for (auto& entry : FKeyList) {
        const auto len = static_cast<std::int32_t>(entry->Keyword.size());
        if (len > FMaxKeyLen)
            FMaxKeyLen = len;
        entry->MatchKey = entry->Keyword;
        entry->KeyLen = len;
        FSummary |= entry->Options & (FirstWordOfPar | FirstNonBlank);
        if ((entry->Options & MatchCase) == 0) {
            FSummary &= ~MatchCase;
            // Upper-cases MatchKey in place over its own buffer and size, so its length stays
            // KeyLen.
            upper(entry->MatchKey.data(), entry->MatchKey.size());
        }
    }
}

int TExtKeywordList::AddExtKeyword(const std::string& keyword, std::uint8_t options, std::uint8_t style,
                                   std::int16_t contextNum, std::int16_t scope, std::int16_t priority,
                                   std::int16_t cursor, TColor background, TColor foreground)
{
    // ContextNum, Scope and Priority widen from 16 bits with their sign. Scope and Priority are
    // written after the append, each bumping the generation without a recompute.
    const int index = AddKeyword(keyword, options, style, contextNum, cursor, background, foreground);
    SetScope(index, scope);
    SetPriority(index, priority);
    return index;
}

void TExtKeywordList::SetScope(int index, std::int32_t value)
{
    CheckIndex(index);
    KeyList()[index]->Scope = value;
    NewGeneration();
}

void TExtKeywordList::SetPriority(int index, std::int32_t value)
{
    CheckIndex(index);
    KeyList()[index]->Priority = value;
    NewGeneration();
}

} // namespace Lexigraf
