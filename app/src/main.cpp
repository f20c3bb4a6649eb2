// The program's entry: the test switches are taken out of the arguments, the rest goes to MFC.
#include <cstdio>
#include <vector>

#include "kygl/OffscreenContext.h"
#include "merovant/CTarvikApp.h"
#include "merovant/TestSwitches.h"

namespace {

TestSwitches g_switches;

// The application object with the test switches around its start-up.
class CTarvikProgram : public CTarvikApp {
public:
    BOOL InitInstance() override
    {
        g_switches.BeforeStart();
        if (!CTarvikApp::InitInstance()) return FALSE;
        g_switches.Schedule();
        return TRUE;
    }
};

CTarvikProgram theApp;

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = g_switches.Take(argc, argv);
    if (g_switches.IsHelp()) {
        std::fputs(TestSwitches::Usage(), stdout);
        return 0;
    }
    if (!g_switches.GetError().empty()) {
        std::fprintf(stderr, "merovant: %s\n%s", g_switches.GetError().c_str(), TestSwitches::Usage());
        return 2;
    }
    kygl::SetDefaultSurfaceFormat();
    const int code = AfxWinMain(static_cast<int>(args.size()) - 1, args.data());
    return g_switches.ExitCode(code);
}
