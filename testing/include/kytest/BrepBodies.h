#pragma once
// Bodies built from the B-reps of the shared 3dm samples, for the B-rep topology tests.
#include <kymodel/KymBody.h>
#include <kymodel/KymModel.h>

#include <filesystem>
#include <string>
#include <vector>

namespace KyTest {

struct BrepBody {
    std::string name;        // file name and object index
    int factEdges = -1;      // the edge count the file's facts give
    bool factSolid = false;  // whether the facts call the B-rep solid
    double tolerance = 0.0;  // the file's absolute tolerance
    // Per face of the body, in order: what GetNurbForm of the file's surface returned (0 failure, 1 same
    // parameterization, 2 same locus only: the UV curves then belong to another parameterization).
    std::vector<int> surfaceForms;
    boost::intrusive_ptr<Ky::KymBody> body;
};

// The 3dm files with B-reps that the topology tests read, those of them present.
std::vector<std::filesystem::path> BrepSampleFiles();

// Every 3dm file of the version folders 2 to 7 (sorted), then the samples with B-reps, those present.
std::vector<std::filesystem::path> AllVersionSampleFiles();

// One body per B-rep object of `file`, built in `model` as the 3dm importer builds it (NURBS surfaces,
// the 2-D curves as UV curves, reversed faces turned with KymFace::Reverse, vertices shared by index),
// but with a new edge for every trim, so that every shared edge is duplicated. Every other open edge
// runs backwards with its trim's flag inverted. Facts come from the .facts file beside `file`.
std::vector<BrepBody> LoadBrepBodiesWithEdgePerTrim(Ky::KymModel& model, const std::filesystem::path& file);

}  // namespace KyTest
