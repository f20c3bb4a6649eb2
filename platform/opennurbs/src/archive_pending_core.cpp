// Archive forms of the core classes; they come with the 3dm archives.
#include "opennurbs_3dm_attributes.h"
#include "opennurbs_layer.h"
#include "opennurbs_material.h"
#include "opennurbs_rendering.h"
#include "opennurbs_texture.h"
#include "opennurbs_uuid.h"

bool ON_Texture::Write(ON_BinaryArchive&) const { return false; }
bool ON_Texture::Read(ON_BinaryArchive&) { return false; }
bool ON_Material::Write(ON_BinaryArchive&) const { return false; }
bool ON_Material::Read(ON_BinaryArchive&) { return false; }
bool ON_Layer::Write(ON_BinaryArchive&) const { return false; }
bool ON_Layer::Read(ON_BinaryArchive&) { return false; }
bool ON_3dmObjectAttributes::Write(ON_BinaryArchive&) const { return false; }
bool ON_3dmObjectAttributes::Read(ON_BinaryArchive&) { return false; }
bool ON_MaterialRef::Write(ON_BinaryArchive&) const { return false; }
bool ON_MaterialRef::Read(ON_BinaryArchive&) { return false; }
bool ON_MappingChannel::Write(ON_BinaryArchive&) const { return false; }
bool ON_MappingChannel::Read(ON_BinaryArchive&) { return false; }
bool ON_MappingRef::Write(ON_BinaryArchive&) const { return false; }
bool ON_MappingRef::Read(ON_BinaryArchive&) { return false; }
bool ON_RenderingAttributes::Write(ON_BinaryArchive&) const { return false; }
bool ON_RenderingAttributes::Read(ON_BinaryArchive&) { return false; }
bool ON_ObjectRenderingAttributes::Write(ON_BinaryArchive&) const { return false; }
bool ON_ObjectRenderingAttributes::Read(ON_BinaryArchive&) { return false; }
bool ON_UuidIndex::Write(ON_BinaryArchive&) const { return false; }
bool ON_UuidIndex::Read(ON_BinaryArchive&) { return false; }
