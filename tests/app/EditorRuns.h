// EditorRuns.h - what the window's editor shows of its runs, read the way the tests compare them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "editor/DynInfo.h"
#include "editor/Paragraph.h"
#include "editor/ReriRizi.h"

namespace Lexigraf {

// The run in effect at the first occurrence of needle in the editor's text.
inline DynInfo RunAtText(TReriRizi& editor, const std::string& needle)
{
    for (int i = 0; i < editor.ParCount(); ++i) {
        const std::size_t at = editor.ItemPtr(i)->Text().find(needle);
        if (at == std::string::npos)
            continue;
        editor.EnsureScanned(i);
        const TParagraph& par = *editor.ItemPtr(i);
        const int next = par.GetRuns().UpperBound(static_cast<int>(at));
        return next > 0 ? par.GetRuns().Get(next - 1) : par.StartState();
    }
    ADD_FAILURE() << "the text holds no " << needle;
    return {};
}

// Every paragraph's runs as "offset:foreground/background/style" items, one line per paragraph.
inline std::string LooksOf(TReriRizi& editor)
{
    editor.ScanAll();
    std::string looks;
    for (int i = 0; i < editor.ParCount(); ++i) {
        const TDynInfoArray& runs = editor.ItemPtr(i)->GetRuns();
        for (int r = 0; r < runs.Count(); ++r) {
            const DynInfo& run = runs.Get(r);
            looks += std::to_string(run.Offset) + ':' + std::to_string(run.Foreground) + '/' +
                     std::to_string(run.Background) + '/' + std::to_string(run.Style & 0x3F) + ' ';
        }
        looks += '\n';
    }
    return looks;
}

} // namespace Lexigraf
