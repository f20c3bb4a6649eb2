#pragma once
// Under the address sanitizer the GL drivers stay mapped until the process ends. Qt's display connection closes
// with the application, and with it Mesa unloads its driver, whose static data is the only root of memory the
// driver still holds: the leak check at exit would report those blocks with frames it can no longer name.
namespace KyWin {

// Marks every loaded GL driver as never to be unloaded; does nothing in other builds.
void PinGLDriversUnderSanitizer();

}  // namespace KyWin
