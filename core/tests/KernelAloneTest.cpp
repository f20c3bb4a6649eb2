// The kernel without the GUI stack: what this program (Kyrandel_kernel alone) and the hidden-line library load, and
// the kernel's operations whose work lives above it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kyexchange/KyxRhinoExporter.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymTexture.h"
#include "kymodel/ModelHooks.h"

namespace {

// The mapped files of this process that belong to the GUI stack.
std::vector<std::string> GuiLibrariesLoaded()
{
    static const char* const kGui[] = {"libQt6", "libGL.",  "libGLX",      "libGLdispatch", "libOpenGL",
                                       "libEGL", "libGLEW", "libkyafxwin", "libkygl",       "libKyrandel_core"};
    std::vector<std::string> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.rfind('/');
        if (slash == std::string::npos) continue;
        const std::string file = line.substr(slash + 1);
        for (const char* gui : kGui)
            if (file.rfind(gui, 0) == 0 && (found.empty() || found.back() != file)) found.push_back(file);
    }
    return found;
}

}  // namespace

TEST(KernelAlone, LoadsNoLibraryOfTheGuiStack)
{
    EXPECT_EQ(GuiLibrariesLoaded(), std::vector<std::string>{});
}

TEST(KernelAlone, TheHiddenLineLibraryLoadsNoLibraryOfTheGuiStack)
{
    void* hlr = dlopen(KY_HLR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(hlr, nullptr) << dlerror();
    EXPECT_EQ(GuiLibrariesLoaded(), std::vector<std::string>{});
    dlclose(hlr);
}

// Images are read and written above the kernel: without that layer the operations say what is missing.
TEST(KernelAlone, ImageOperationsNameTheMissingLayer)
{
    EXPECT_FALSE(Ky::ImageFileReadingHook().IsInstalled());
    EXPECT_FALSE(Ky::ImageFileWritingHook().IsInstalled());
    EXPECT_FALSE(Ky::AlphaImageSavingHook().IsInstalled());
    auto model = Ky::KymModel::CreateModel();
    auto texture = model->Create<Ky::KymFileTexture>();
    texture->SetTextureFilePath(L"/nonexistent/wood.png");
    try {
        texture->Load();
        ADD_FAILURE() << "a file texture loaded without an image reader";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "the image file reader is not installed");
    }
}
