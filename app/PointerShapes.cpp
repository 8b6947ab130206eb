// PointerShapes.cpp - the nearest Qt shape for each standard pointer identifier.
#include "app/PointerShapes.h"

namespace Lexigraf {

namespace {

struct PointerRow {
    int Id;
    Qt::CursorShape Shape;
};

// The standard table, crNone (-1) and the old crSize (-5) included.
constexpr PointerRow Pointers[] = {
    {-1, Qt::BlankCursor},         // crNone
    {-2, Qt::ArrowCursor},         // crArrow
    {-3, Qt::CrossCursor},         // crCross
    {-4, Qt::IBeamCursor},         // crIBeam
    {-5, Qt::SizeAllCursor},       // crSize
    {-6, Qt::SizeBDiagCursor},     // crSizeNESW
    {-7, Qt::SizeVerCursor},       // crSizeNS
    {-8, Qt::SizeFDiagCursor},     // crSizeNWSE
    {-9, Qt::SizeHorCursor},       // crSizeWE
    {-10, Qt::UpArrowCursor},      // crUpArrow
    {-11, Qt::WaitCursor},         // crHourGlass
    {-12, Qt::DragMoveCursor},     // crDrag
    {-13, Qt::ForbiddenCursor},    // crNoDrop
    {-14, Qt::SplitHCursor},       // crHSplit
    {-15, Qt::SplitVCursor},       // crVSplit
    {-16, Qt::DragCopyCursor},     // crMultiDrag
    {-17, Qt::WaitCursor},         // crSQLWait
    {-18, Qt::ForbiddenCursor},    // crNo
    {-19, Qt::BusyCursor},         // crAppStart
    {-20, Qt::WhatsThisCursor},    // crHelp
    {-21, Qt::PointingHandCursor}, // crHandPoint
    {-22, Qt::SizeAllCursor},      // crSizeAll
};

} // namespace

Qt::CursorShape PointerShape(int cursorId) noexcept
{
    for (const PointerRow& row : Pointers)
        if (row.Id == cursorId)
            return row.Shape;
    return Qt::IBeamCursor;
}

} // namespace Lexigraf
