// PointerShapes.h - the platform's standard mouse-pointer identifiers as Qt cursor shapes.
#pragma once

#include <Qt>

namespace Lexigraf {

// The pointer a run's Cursor field asks for. 0 (the default pointer) and identifiers outside the standard
// table keep the editor's I-beam.
[[nodiscard]] Qt::CursorShape PointerShape(int cursorId) noexcept;

} // namespace Lexigraf
