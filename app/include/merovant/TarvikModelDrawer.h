#pragma once
// TarvikModelDrawer: the program's model drawer. It draws like the framework's and labels a highlighted element with
// the name of the part it belongs to.
#include <kyrender/KyvModelDrawer.h>

class TarvikModelDrawer : public Ky::KyvModelDrawer {
public:
    // The name of the part instance the element shows: its body's only instance, else the deepest part instance of
    // the pick path; the framework's label outside any part.
    std::wstring CreateHighligtedElementText(const Ky::KyvSelectionInfo& info, bool bodyLabel,
                                             int& fontHeight) const override;
};
