// CursorNames.cpp - one table serves both directions of the pointer name conversion.
#include "keyeditor/CursorNames.h"

#include <array>

namespace Lexigraf {

namespace {

// Every name and every identifier occurs once, so each lookup below finds at most one match; -1
// and -5 have no entry, and StandardCursors and GetCursorValues hand the entries out in this
// order.
constexpr std::array<TCursorName, 21> Cursors{{
    {"crDefault", 0},     {"crArrow", -2},      {"crCross", -3},      {"crIBeam", -4},     {"crSizeNESW", -6},
    {"crSizeNS", -7},     {"crSizeNWSE", -8},   {"crSizeWE", -9},     {"crUpArrow", -10},  {"crHourGlass", -11},
    {"crDrag", -12},      {"crNoDrop", -13},    {"crHSplit", -14},    {"crVSplit", -15},   {"crMultiDrag", -16},
    {"crSQLWait", -17},   {"crNo", -18},        {"crAppStart", -19},  {"crHelp", -20},     {"crHandPoint", -21},
    {"crSizeAll", -22},
}};

} // namespace

std::span<const TCursorName> StandardCursors() noexcept
{
    return Cursors;
}

void GetCursorValues(const std::function<void(const std::string&)>& proc)
{
    for (const TCursorName& cursor : Cursors)
        proc(std::string(cursor.Name));
}

std::optional<std::string_view> CursorToIdent(std::int16_t cursor) noexcept
{
    // A linear scan over the 21 entries; the first entry with an equal identifier wins.
    for (const TCursorName& entry : Cursors)
        if (entry.Id == cursor)
            return entry.Name;
    // An identifier with no entry, such as -5, gives nothing.
    return std::nullopt;
}

std::optional<std::int16_t> IdentToCursor(std::string_view name) noexcept
{
    // The comparison is exact and case-sensitive, so "crarrow" finds nothing while "crArrow" gives
    // -2.
    for (const TCursorName& entry : Cursors)
        if (entry.Name == name)
            return entry.Id;
    return std::nullopt;
}

} // namespace Lexigraf
