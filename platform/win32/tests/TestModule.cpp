// A library loaded at run time by the tests: it carries its own string table.
#include "windows.h"

namespace {
const kywin32::StringResource kStrings[] = {
    {100, L"Module text", L"\u30E2\u30B8\u30E5\u30FC\u30EB"},
    {200, L"Only in the module", nullptr},
};
KY_REGISTER_STRING_TABLE(kStrings);
}  // namespace

extern "C" __attribute__((visibility("default"))) HMODULE KyTestModuleHandle()
{
    return KyModuleFromAddress(reinterpret_cast<const void*>(&KyTestModuleHandle));
}
