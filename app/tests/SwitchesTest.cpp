// The program's switches as a shell user meets them: --help prints them and ends, a switch it does not know or a
// switch without its values is refused with the usage, before any window is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kytest/Process.h"

TEST(Switches, HelpPrintsTheSwitchesAndAnUnknownOneIsRefused)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        bool usageOnOutput;  // else on standard error
        const char* error;   // on standard error before the usage, or null
    };
    const Case cases[] = {
        {{"--help"}, 0, true, nullptr},
        {{"-h"}, 0, true, nullptr},
        {{"/V", "--batch", "--help"}, 0, true, nullptr},
        {{"--frobnicate"}, 2, false, "merovant: unknown switch --frobnicate\n"},
        {{"--batch", "--bacth"}, 2, false, "merovant: unknown switch --bacth\n"},
        {{"--open", "parts.csv"}, 2, false, "merovant: --open needs 2 values\n"},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args) name += a + " ";
        SCOPED_TRACE(name);
        // A program that took the switch for a start would stay up: the time limit ends it (exit 124).
        std::vector<std::string> argv = {"/usr/bin/timeout", "10", "/usr/bin/env", "QT_QPA_PLATFORM=offscreen",
                                         KY_MEROVANT_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const KyTest::ProcessResult run = KyTest::RunProcess(argv);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output << run.errors;
        const std::string& usage = c.usageOnOutput ? run.output : run.errors;
        const std::string lead = std::string(c.error ? c.error : "") + "usage: merovant";
        EXPECT_EQ(usage.substr(0, lead.size()), lead) << usage;
        for (const char* sw : {"/V", "--batch", "--screenshot FILE", "--import FILE.3dm FOLDER", "--open PARTS PLACE"})
            EXPECT_NE(usage.find(sw), std::string::npos) << sw;
        EXPECT_EQ(c.usageOnOutput ? run.errors : run.output, "");
    }
}
