#include "kyfoundation/Random.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_01.hpp>
#include <memory>

namespace Ky {

namespace {

using Adapter = boost::uniform_01<boost::mt19937, double>;

// The engine as seeded and the adapter with its own advancing copy; replaced by every SRandom.
std::unique_ptr<boost::mt19937> g_engine;
std::unique_ptr<Adapter> g_adapter;

}  // namespace

void SRandom(int seed)
{
    auto engine = std::make_unique<boost::mt19937>(static_cast<boost::mt19937::result_type>(seed));
    auto adapter = std::make_unique<Adapter>(*engine);
    g_engine = std::move(engine);
    g_adapter = std::move(adapter);
}

double Random(double a, double b)
{
    if (!g_adapter) SRandom(1);
    return a + (b - a) * (*g_adapter)();
}

}  // namespace Ky
