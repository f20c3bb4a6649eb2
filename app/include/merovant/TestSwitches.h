#pragma once
// The program's command-line switches, taken out of the arguments before MFC sees them:
//   --batch             no message box waits (its text goes to standard error, its default button answers); "ready"
//                       is printed on standard output once the start-up and the commands below are done. Without
//                       "/V" and with --import or --open, the program then ends: exit 0, or 1 when a command failed.
//                       With "/V" and another instance owning the peers' channel: no "ready", exit 1
//   --screenshot FILE   --batch; after the view's next drawing the frame as the X server shows it is saved and the
//                       program ends: exit 0, or 1 after a message box or when FILE is not saved
//   --import FILE.3dm FOLDER   once started, imports FILE.3dm into FOLDER (made when missing) and opens the parts
//                       data it wrote; in batch mode a failure ends the program with exit 1
//   --open PARTS PLACE  once started, opens the parts list and placement file; a failure likewise
//   --help, -h          prints the usage on standard output and ends (exit 0); any other switch of two dashes is
//                       refused with the usage on standard error (exit 2)
#include <functional>
#include <string>
#include <vector>

class TestSwitches {
public:
    // Takes the switches out of argv; the rest (the program name first, a null after the
    // last) is what MFC gets. A switch without its
    // value is an error.
    std::vector<char*> Take(int argc, char** argv);
    const std::string& GetError() const { return m_error; }
    bool IsHelp() const { return m_bHelp; }
    // The switches, one line each, for --help and for a refused command line.
    static const char* Usage();
    bool IsBatch() const { return m_bBatch; }
    const std::string& GetScreenshotPath() const { return m_screenshot; }
    const std::vector<std::string>& GetImport() const { return m_import; }
    const std::vector<std::string>& GetOpen() const { return m_open; }

    // Before the start-up: message boxes stop waiting in batch runs.
    void BeforeStart();
    // After it: the switches' commands run in the message loop's first pass. Other programs' requests wait until
    // they are done and the view has been drawn once, then run in arrival order. A batch run for peers ("/V") that
    // does not own the channel they reach ends at once with exit 1.
    void Schedule();
    // The program's exit code given the message loop's.
    int ExitCode(int code) const;

    static int MessageBoxesShown();

private:
    // Takes a switch's values after argv[i]; false with the error set when they are missing.
    bool TakeValues(int argc, char** argv, int& i, int count, std::vector<std::string>& out);
    // The start-up's own steps: the commands, then the first drawing of the view.
    void RunStartUp();
    // The import and the open of the switches; false when one of them failed.
    bool RunCommands();
    // Runs `done` once the active view has been drawn for the first time.
    static void AfterFirstView(std::function<void()> done);
    // Lets other programs' requests in.
    static void EndStartUp();
    void TakeScreenshot();
    void Finish();

    bool m_bBatch = false;
    bool m_bHelp = false;
    bool m_bViewer = false;  // "/V" among the arguments MFC gets
    std::string m_screenshot;
    std::vector<std::string> m_import;
    std::vector<std::string> m_open;
    std::string m_error;
    bool m_bShotFailed = false;
    bool m_bCommandFailed = false;
};
