// DialogServicesTest.cpp - filter conversion and the switch that installs canned services.
#include <gtest/gtest.h>

#include "app/DialogServices.h"
#include "tests/app/CannedDialogs.h"

namespace Lexigraf {
namespace {

struct FilterRow {
    const char* name;
    const char* filter;
    const char* qtFilter;
};
constexpr FilterRow FilterRows[] = {
    {"patterns in the description", "All File(*.*)|*.*", "All File (*.*)"},
    {"description without patterns", "Text lists|*.txt", "Text lists (*.txt)"},
    {"several patterns", "Lists (*.txt, *.lst)|*.txt; *.lst", "Lists (*.txt *.lst)"},
    {"several filters", "Text (*.txt)|*.txt|Binary lists (*.kbn)|*.kbn", "Text (*.txt);;Binary lists (*.kbn)"},
    {"parentheses inside the description", "Lists (old) of keys|*.ini", "Lists (old) of keys (*.ini)"},
    {"empty", "", ""},
};

TEST(QtFileFilter, Rows)
{
    for (const FilterRow& row : FilterRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QtFileFilter(QString::fromLatin1(row.filter)), QString::fromLatin1(row.qtFilter));
    }
}

TEST(DialogServicesScope, NestedScopesPutTheEarlierServicesBack)
{
    DialogServices& before = Dialogs();
    CannedDialogs outer;
    CannedDialogs inner;
    {
        DialogServicesScope outerScope(outer);
        {
            DialogServicesScope innerScope(inner);
            EXPECT_EQ(&Dialogs(), &inner);
        }
        EXPECT_EQ(&Dialogs(), &outer);
    }
    EXPECT_EQ(&Dialogs(), &before);
}

} // namespace
} // namespace Lexigraf
