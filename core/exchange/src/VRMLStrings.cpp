/*
 * Registers the VRML reader's error messages in English and Japanese as a string table and fetches
 * one by id through the core library's module handle, returning it as a wstring.
 */
#include "VRMLStrings.h"

#include <kyfoundation/CoreModule.h>
#include <windows.h>

namespace Ky::VRMLImporterNS {

namespace {

const kywin32::StringResource kVRMLStrings[] = {
    {IDS_KYX_VRML1_FILE, L"Error: VRML1.0 file", L"Error: VRML1.0 のファイルです"},
    {IDS_KYX_NOT_VRML2_FILE, L"Error: Not VRML2.0 file.", L"Error: VRML2.0 のファイルではありません"},
};
KY_REGISTER_STRING_TABLE(kVRMLStrings);

}  // namespace

std::wstring LoadVRMLString(unsigned int id)
{
    std::wstring text;
    kywin32::FindModuleString(GetKyrandelKernelInstanceHandle(), id, text);
    return text;
}

}  // namespace Ky::VRMLImporterNS
