// TextEdit.h - one edit of the text: delete, then insert, at an absolute position.
#pragma once

#include <cstdint>
#include <string>

namespace Lexigraf {

// Positions count a paragraph end as one position. Inserted text may hold CR LF, CR or LF, each a
// paragraph end; deleting a paragraph end joins two paragraphs.
struct TextEdit {
    std::int64_t Position = 0;
    std::int64_t DeleteLength = 0;
    std::string Insert;
};

} // namespace Lexigraf
