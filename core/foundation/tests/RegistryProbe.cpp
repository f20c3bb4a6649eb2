// Saves or loads a few settings in a process of its own, so that tests can restart it.
//   kyfoundation_registry_probe save|load
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "kyfoundation/RegistryUtil.h"

int main(int argc, char** argv)
{
    using Ky::RegistryUtil;
    if (argc != 2) return 2;
    if (std::strcmp(argv[1], "save") == 0) {
        RegistryUtil::Save(L"Restart", L"list", std::vector<std::wstring>{L"α", L"β"});
        RegistryUtil::Save(L"Restart", L"ints", std::list<int>{3, 1, 4});
        RegistryUtil::Save(L"Restart", L"text", std::wstring(L"/data/部品"));
        return 0;
    }
    std::vector<std::wstring> texts;
    std::list<int> ints;
    std::wstring text;
    if (!RegistryUtil::Load(L"Restart", L"list", texts) || !RegistryUtil::Load(L"Restart", L"ints", ints) ||
        !RegistryUtil::Load(L"Restart", L"text", text))
        return 1;
    std::wstring out;
    for (const auto& t : texts) out += t + L";";
    for (int i : ints) out += std::to_wstring(i) + L";";
    out += text;
    std::printf("%s\n", kywin32::ToUtf8(out).c_str());
    return 0;
}
