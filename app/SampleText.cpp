// SampleText.cpp - a short newLISP script that touches every default keyword and start-stop key kind.
#include "app/SampleText.h"

namespace Lexigraf {

namespace {

// Every line ends with LF except the last, which has none after it; two lines begin with a tab,
// and the last two lines put the stretch from Test1 to Test2 across a line end.
constexpr std::string_view Sample = "; session script for the default lists\n"
                                    "\t(QUVR:connect \"relay.example\") ; open the link first\n"
                                    "\t(PEMLA:login \"guest\") ; then sign in\n"
                                    "(setq QUVR_Host \"relay.example\")\n"
                                    "(setq QUVR_Port \"8080\")\n"
                                    "(setq _QUVR_User \"guest\")\n"
                                    "(setq _QUVR_Mode \"read-only\")\n"
                                    "(sleep 250) ; let the relay settle\n"
                                    "(if (empty? QUVR_Host) (abort))\n"
                                    "(dotimes (i 3) (println i))\n"
                                    "(seed 1234) ; same numbers on every run\n"
                                    "Test1 opens a stretch that runs on\n"
                                    "into the next line and ends at Test2 here.";

} // namespace

// The view refers to a string literal, which has static storage, so it stays valid for the whole
// run and may be kept.
std::string_view SampleText() noexcept
{
    return Sample;
}

} // namespace Lexigraf
