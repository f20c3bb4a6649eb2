// A VRML Appearance as the model's material and file texture. A material or texture that cannot be read (a value
// of another type, a field its node does not declare) leaves the shape without it.
#include <algorithm>
#include <filesystem>

#include "kyexchange/VRMLImporter.h"
#include "kyexchange/VRMLToKyModelConverter.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymTexture.h"
#include "kywin32/Utf16.h"

namespace Ky::VRMLImporterNS {

namespace {

// Truncated; out-of-range and not-a-number fractions are clamped before the conversion.
int ToColorByte(double fraction)
{
    // The negated test also catches not-a-number, which fails every comparison; converting it to
    // int would be undefined. In between, 0.5 gives 127.5 and so 127.
    if (!(fraction > 0.0)) return 0;
    if (fraction >= 1.0) return 255;
    return static_cast<int>(fraction * 255.0);
}

// Relative references resolve in the VRML file's folder; "http://" stays as written.
std::wstring ResolveTextureUrl(const std::wstring& url, const std::string& vrmlPath)
{
    // The comparison covers at most the first seven characters, so a shorter reference is simply
    // unequal.
    if (url.compare(0, 7, L"http://") == 0) return url;
    const std::filesystem::path reference = kywin32::ToFsPath(url);
    if (reference.is_absolute()) return kywin32::FromFsPath(reference.lexically_normal());
    // For a VRML path without a folder this is empty, and the reference stays relative.
    // Normalising works on the text alone: "maps/../a.png" becomes "a.png" without a look at the
    // disk.
    const std::filesystem::path folder = std::filesystem::path(vrmlPath).parent_path();
    return kywin32::FromFsPath((folder / reference).lexically_normal());
}

}  // namespace

// Returns null without a log entry when the appearance has no material, and with one when a field
// cannot be read. All fields are read before the material is created, so a failed read adds
// nothing to the model.
boost::intrusive_ptr<KymMaterial> ConvertMaterial(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model,
                                                  NodePtr appearance, std::wostream& log)
{
    SFColor diffuse{}, emissive{}, specular{};
    double shininess = 0.0, transparency = 0.0, ambientIntensity = 0.0;
    try {
        NodePtr material;
        GetFieldValue(importer, appearance, L"material", material);
        if (!material) return nullptr;
        GetFieldValue(importer, material, L"diffuseColor", diffuse);
        GetFieldValue(importer, material, L"emissiveColor", emissive);
        GetFieldValue(importer, material, L"specularColor", specular);
        GetFieldValue(importer, material, L"shininess", shininess);
        GetFieldValue(importer, material, L"transparency", transparency);
        GetFieldValue(importer, material, L"ambientIntensity", ambientIntensity);
    } catch (const boost::bad_any_cast&) {
        log << L"Material dropped: a field of another type. ";
        return nullptr;
    } catch (const unknown_node_field&) {
        log << L"Material dropped: its node lacks a material field. ";
        return nullptr;
    }
    auto result = model->Create<KymMaterial>();
    const auto front = result->GetModifiablePrimitive(0);
    // The model's alpha is opacity, so the transparency is turned round: 0.25 gives 0.75 * 255 =
    // 191.25, cut to 191. The same alpha goes into all four colours.
    const int alpha = ToColorByte(1.0 - transparency);
    const ON_Color diffuseColor(ToColorByte(diffuse.r), ToColorByte(diffuse.g), ToColorByte(diffuse.b), alpha);
    front->SetDiffuse(diffuseColor);
    // Ambient is the diffuse byte scaled by the intensity: 204 at 0.5 gives 102. The range is
    // tested before the conversion, so negative and not-a-number products give 0 and large ones
    // 255.
    const auto ambient = [&](int c) {
        const double v = c * ambientIntensity;
        return !(v > 0.0) ? 0 : v >= 255.0 ? 255 : static_cast<int>(v);
    };
    front->SetAmbient(
        ON_Color(ambient(diffuseColor.Red()), ambient(diffuseColor.Green()), ambient(diffuseColor.Blue()), alpha));
    front->SetEmission(ON_Color(ToColorByte(emissive.r), ToColorByte(emissive.g), ToColorByte(emissive.b), alpha));
    front->SetSpecular(ON_Color(ToColorByte(specular.r), ToColorByte(specular.g), ToColorByte(specular.b), alpha));
    front->SetTransparency(transparency);
    if (ON_Material::MaxShine() != 0.0) front->SetShine(ON_Material::MaxShine() * (1.0 - shininess));
    return result;
}

boost::intrusive_ptr<KymTexture> ConvertTexture(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model,
                                                NodePtr appearance, std::wostream& log)
{
    std::vector<std::wstring> urls;
    try {
        NodePtr texture;
        GetFieldValue(importer, appearance, L"texture", texture);
        if (!texture) return nullptr;
        GetFieldValue(importer, texture, L"url", urls);
    } catch (const boost::bad_any_cast&) {
        log << L"Texture dropped: a field of another type. ";
        return nullptr;
    } catch (const unknown_node_field&) {
        log << L"Texture dropped: its node has no url. ";
        return nullptr;
    }
    if (urls.empty()) return nullptr;
    // Only the first entry of the list is used; the later alternatives are not tried.
    std::wstring url = urls.front();
    const auto first = url.find_first_not_of(L'"');
    // True for an empty entry and for one made of quotes alone; neither names a file.
    if (first == std::wstring::npos) return nullptr;
    // Quotes left around the name are cut from both ends: in "tex.png" with its quotes, first is 1
    // and the last other character is at 7, so seven characters stay.
    url = url.substr(first, url.find_last_not_of(L'"') - first + 1);
    std::wstring folded;
    // Each pair of backslashes becomes one, read from the left: two give one, three give two. A
    // single backslash is kept.
    for (std::size_t k = 0; k < url.size(); ++k) {
        folded.push_back(url[k]);
        if (url[k] == L'\\' && k + 1 < url.size() && url[k + 1] == L'\\') ++k;
    }
    // Created only once there is a usable name, so the early returns leave no empty texture in the
    // model.
    auto result = model->Create<KymFileTexture>();
    result->SetTextureFilePath(ResolveTextureUrl(folded, importer->GetFilePath()));
    return result;
}

}  // namespace Ky::VRMLImporterNS
