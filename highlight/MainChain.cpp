// MainChain.cpp - builds the main window's highlighter chain and loads its lists from an INI file.
#include "highlight/MainChain.h"

#include "keywords/DefaultLists.h"
#include "keywords/ListFiles.h"

namespace Lexigraf {

MainChain::MainChain()
{
    // Named as in the window's design, so explanations can say which component a run came from.
    ExtHighlighter1.SetName("ExtHighlighter1");
    RegExHighlighter1.SetName("RegExHighlighter1");
    NumberHighlighter1.SetName("NumberHighlighter1");
    ReriRizi1.SetName("ReriRizi1");
    ExtHighlighter1.SetSeparators(MainSeparators);
    LoadDefaultKeywords(ExtHighlighter1.Keywords());
    LoadDefaultStartStopKeys(ExtHighlighter1.StartStopKeys());
    RegExHighlighter1.SetSeparators(RegExSeparators);
    ExtHighlighter1.SetSubHighlighter(&RegExHighlighter1);
    NumberHighlighter1.SetSeparators(MainSeparators);
    ReriRizi1.SetHighlighter(&ExtHighlighter1);
}

int MainChain::LoadLists(const std::string& iniFile)
{
    const int nulLine = LoadListsFromIni(iniFile, ExtHighlighter1.Keywords(), ExtHighlighter1.StartStopKeys());
    ReriRizi1.ReapplyLists();
    return nulLine;
}

namespace {

void SetCaseModes(TCustomExtHighlighter& highlighter, TpmUpperCase mode)
{
    highlighter.Keywords().SetCaseMode(mode);
    highlighter.StartStopKeys().SetCaseMode(mode);
}

} // namespace

void MainChain::SetUpperCase(TpmUpperCase mode)
{
    ReriRizi1.SetUpperCaseType(mode);
    SetCaseModes(ExtHighlighter1, mode);
    SetCaseModes(RegExHighlighter1, mode);
    ReriRizi1.ReapplyLists();
}

int MainChain::LoadRegExLists(const std::string& iniFile)
{
    const int nulLine = LoadListsFromIni(iniFile, RegExHighlighter1.Keywords(), RegExHighlighter1.StartStopKeys());
    ReriRizi1.ReapplyLists();
    return nulLine;
}

} // namespace Lexigraf
