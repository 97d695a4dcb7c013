#include "support/GlobalsTest.h"

#include "state/Variable.h"

namespace qen::test
{

void GlobalsTest::SetUp()
{
    ResetGlobals();
}

void GlobalsTest::TearDown()
{
    ResetGlobals();
}

} // namespace qen::test
