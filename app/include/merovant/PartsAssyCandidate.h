#pragma once
// The instances a balloon (or a move) may be bound to: the picked part and the assemblies above it that have ids.
#include <kymodel/KymInstance.h>
#include <kyrender/KyvSelectionInfo.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

class CTarvikDoc;

struct PartsAssyCandidate {
    std::wstring m_instanceName;
    std::wstring m_partsId;
    std::wstring m_instanceId;
    boost::intrusive_ptr<Ky::KymInstance> m_instance;
    // The instances above it, outermost (root) first.
    std::vector<boost::intrusive_ptr<Ky::KymInstance>> m_parentPath;

    // The three texts decide; the instance does not.
    bool operator==(const PartsAssyCandidate& other) const
    {
        return m_instanceName == other.m_instanceName && m_partsId == other.m_partsId &&
               m_instanceId == other.m_instanceId;
    }
};

// Appends the BOMInstances of the picked element's path that have both ids, innermost first, each once.
void CollectBalloonTargets(const CTarvikDoc& doc, const Ky::KyvSelectionInfo& picked,
                           std::vector<PartsAssyCandidate>& out);
// Appends one entry for every shape below the candidate's visible instances, with its full path.
void CollectTargetShapes(const PartsAssyCandidate& entry, std::vector<Ky::KyvSelectionInfo>& out);
