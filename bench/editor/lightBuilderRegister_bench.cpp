// The lightmap resolution measurement at level scale: RegisterObject over
// 1,000 bake objects of 10,000 triangles each (a grid of 50 x 100 quads,
// positions and two UV sets in arrays of their own), beside a plain loop that
// sums the same triangle areas (model, world through the node's
// transformation, lightmap UV) from the same arrays.
//   BM_RegisterObjects, BM_PlainTriangleAreas: each alone.
//   BM_RegisterAgainstPlain: both, alternated, with "ratio" as a counter.
//   Aim: a ratio of at most 1.5.
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Components/BaseProperty.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "LightBuilder/LightBuilder.h"
#include "levelViewBench.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CVertexStreams.h"

namespace {

// These sizes fix everything below: 50 x 100 quads make 10,000 triangles and 51 x 101 = 5,151
// vertices an object. The vertex count must stay within 65,536, since the indices are 16-bit.
constexpr int kMeasuredObjects = 1000;
constexpr int kQuadsX = 50;
constexpr int kQuadsY = 100;
constexpr int kGridTriangles = kQuadsX * kQuadsY * 2;

// One object's arrays, which its buffers read in place.
struct SGridArrays {
  // Three floats a vertex. Once Buffer has wrapped these vectors they must not grow or be
  // reassigned, as the buffers hold their addresses.
  std::vector<float> positions;
  std::vector<float> uvs;  // two sets, each u, v per vertex
  std::vector<float> lightmapUVs;
  std::vector<uint16_t> indices;
  // Left unset by GridArrays; the level's constructor copies it from the placed node.
  orvane::core::matrix4 world;
};

SGridArrays GridArrays(int seed) {
  SGridArrays grid;
  // Runs from 0 to 0.16. Seeds 0, 17, 34 and so on give a flat grid; for the others z = lift * x *
  // y twists each quad, so its two triangles lie in different planes.
  const float lift = 0.01f * static_cast<float>(seed % 17);
  for (int y = 0; y <= kQuadsY; ++y)
    for (int x = 0; x <= kQuadsX; ++x) {
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      grid.positions.insert(grid.positions.end(), {fx, fy, lift * fx * fy});
      // The first UV set advances by a whole unit per quad. The lightmap set is divided by the
      // vertex counts and so stays below 1: at most 50/51 across and 100/101 down.
      grid.uvs.insert(grid.uvs.end(), {fx, fy});
      grid.lightmapUVs.insert(grid.lightmapUVs.end(), {fx / (kQuadsX + 1), fy / (kQuadsY + 1)});
    }
  for (int y = 0; y < kQuadsY; ++y)
    for (int x = 0; x < kQuadsX; ++x) {
      // Rows are 51 vertices long, so corner (1, 2) is 2 * 51 + 1 = 103 and the last corner, (50,
      // 100), is 5,150.
      const auto at = [](int cx, int cy) { return static_cast<uint16_t>(cy * (kQuadsX + 1) + cx); };
      grid.indices.insert(grid.indices.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y),
                                               at(x + 1, y + 1), at(x, y + 1)});
    }
  return grid;
}

struct SMeasuredLevel : SLevelViewBench {
  SMeasuredLevel() : SLevelViewBench(nullptr, kMeasuredObjects + 10) {
    renderer = orvane::video::test::defineRenderer(
        driver.get(), kBeastClassicRenderer, nullptr, {{"Lightmapped", 1, 700}},
        {{"LightmapResolutionScale", orvane::video::ESPT_CONSTANT, orvane::video::ESPVT_FLOAT, 1}});
    tmpl = new CGameObjectTemplate("Building", "BEAST_OBJECT");
    CBaseProperty* texel =
        CreateProperty("TexelResolution", "string", "1", "SYNC_BEAST_LIGHTMAP", "", "", "");
    texel->SetComponentName("Beast_Material");
    tmpl->AddProperty(texel);
    objects.AddTemplate(tmpl);
    lights = std::make_unique<CLightBuilder>();
    // Room for every object up front, so no element is relocated while the list grows. The buffers
    // made in the loop point into these arrays, and a relocation that copied them would leave
    // those pointers dangling.
    arrays.reserve(kMeasuredObjects);
    for (int o = 0; o < kMeasuredObjects; ++o) {
      SGridArrays& grid = arrays.emplace_back(GridArrays(o));
      const orvane::scene::CMeshBufferPtr buffer = Buffer(grid);
      const orvane::video::CMaterialPtr material = orvane::video::CMaterial::allocate(renderer, "mb_0");
      // No model file is loaded here, so the bake data is attached to each object's material by
      // hand.
      material->setUserData(new vrel::SMaterialUserData(material));
      boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh(0));
      mesh->addMeshBuffer(buffer, material, nullptr);
      CLevelObject* object = level.CreateObject(root, tmpl);
      orvane::scene::ISceneNodePtr node(new orvane::scene::CMeshSceneNode(mesh));
      // Forty objects to a row: object 41 stands at (60, 110).
      node->setPosition(orvane::core::vector3df(static_cast<float>(o % 40) * 60.0f,
                                                static_cast<float>(o / 40) * 110.0f, 0));
      node->setRotation(orvane::core::quaternion(0.0f, 0.0f, 0.0174533f * static_cast<float>(o % 360)));
      // The x scale grows from 1 to 1.999 over the objects and z is doubled, so a world area can't
      // be had from the model area by one common factor.
      node->setScale(orvane::core::vector3df(1.0f + 0.001f * static_cast<float>(o), 1.0f, 2.0f));
      object->SetSceneNode(node.get());
      node->refreshAbsoluteTransformation(true);
      // Copied only after position, rotation and scale are set and the node is refreshed; taken
      // earlier, PlainSums would transform by a stale matrix.
      grid.world = node->getAbsoluteTransformation();
      measured.push_back(object);
    }
  }
  ~SMeasuredLevel() {
    // The level is emptied while the light builder and the arrays still exist; the arrays, being
    // members, go only after this body.
    level.ClearLevel();
    lights.reset();
  }

  // Over the arrays themselves (not owned).
  orvane::video::IBufferPtr Wrap(orvane::u16 kind, const void* bytes, size_t size) {
    orvane::video::SBufferDescription description;
    description.Kind = kind;
    description.Size = static_cast<orvane::u32>(size);
    description.ClientData = const_cast<void*>(bytes);
    // The driver is told not to take the memory over: it belongs to the vectors in `arrays`, which
    // have to outlive the buffer.
    description.TakeOwnership = 0;
    orvane::video::IBufferPtr buffer;
    driver->createBuffer(buffer, description);
    return buffer;
  }
  orvane::scene::CMeshBufferPtr Buffer(const SGridArrays& grid) {
    using namespace orvane::video;
    const orvane::u32 vertices = static_cast<orvane::u32>(grid.positions.size() / 3);
    CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(2, 0);
    // Each attribute has its own tightly packed buffer at offset 0: the stride is 12 bytes for
    // three floats here and 8 for two floats in the UV streams.
    streams->setStream(
        0, SVertexStream{Wrap(EBK_VERTEX_DATA, grid.positions.data(), grid.positions.size() * 4), 0,
                         EVAVT_FLOAT, 3, 0, 12});
    streams->setStream(1, SVertexStream{Wrap(EBK_VERTEX_DATA, grid.uvs.data(), grid.uvs.size() * 4), 0,
                                        EVAVT_FLOAT, 2, 0, 8});
    streams->setStream(
        2, SVertexStream{Wrap(EBK_VERTEX_DATA, grid.lightmapUVs.data(), grid.lightmapUVs.size() * 4), 0,
                         EVAVT_FLOAT, 2, 0, 8});
    streams->setVertexCount(vertices);
    const IBufferPtr indices = Wrap(EBK_INDEX_DATA, grid.indices.data(), grid.indices.size() * 2);
    // One triangle list of 30,000 indices that may refer to vertices 0 to 5,150.
    return new orvane::scene::CMeshBuffer(
        streams, CPrimitiveStream(indices, 0, static_cast<orvane::u32>(grid.indices.size()), 0, vertices,
                                  EIT_16BIT, EPT_TRIANGLES));
  }

  orvane::video::CMaterialRendererPtr renderer;
  CGameObjectTemplate* tmpl = nullptr;
  std::unique_ptr<CLightBuilder> lights;
  std::vector<SGridArrays> arrays;
  std::vector<CLevelObject*> measured;
};

SMeasuredLevel& MeasuredLevel() { return lanthorn::bench::KeptSetUp<SMeasuredLevel>(); }

// Every call passes the same objects again, so from the second call on RegisterObject meets
// objects it has already had.
double RegisterAll(SMeasuredLevel& level) {
  const auto start = std::chrono::steady_clock::now();
  for (CLevelObject* object : level.measured) level.lights->RegisterObject(object);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The three sums of every object's triangles, straight from the arrays: the
// world corners transformed by the node's matrix.
double PlainSums(const SMeasuredLevel& level, double sums[3]) {
  const auto start = std::chrono::steady_clock::now();
  const auto area = [](const orvane::core::vector3df& a, const orvane::core::vector3df& b,
                       const orvane::core::vector3df& c) {
    return 0.5f * (b - a).crossProduct(c - a).getLength();
  };
  for (const SGridArrays& grid : level.arrays) {
    double local = 0.0, world = 0.0, uv = 0.0;
    const float* p = grid.positions.data();
    const float* t = grid.lightmapUVs.data();
    // Written as i + 2 < size because size - 2 would wrap round for an empty list.
    for (size_t i = 0; i + 2 < grid.indices.size(); i += 3) {
      const uint16_t i0 = grid.indices[i], i1 = grid.indices[i + 1], i2 = grid.indices[i + 2];
      orvane::core::vector3df a(p[i0 * 3], p[i0 * 3 + 1], p[i0 * 3 + 2]);
      orvane::core::vector3df b(p[i1 * 3], p[i1 * 3 + 1], p[i1 * 3 + 2]);
      orvane::core::vector3df c(p[i2 * 3], p[i2 * 3 + 1], p[i2 * 3 + 2]);
      // Must come before the transformations, which overwrite the corners in place.
      local += area(a, b, c);
      grid.world.transformVect(a);
      grid.world.transformVect(b);
      grid.world.transformVect(c);
      world += area(a, b, c);
      // Half the 2D cross product; the absolute value makes the winding irrelevant. The first
      // triangle gives 0.5 * 1/51 * 1/101, about 0.000097.
      uv += 0.5f * std::fabs((t[i1 * 2] - t[i0 * 2]) * (t[i2 * 2 + 1] - t[i0 * 2 + 1]) -
                             (t[i1 * 2 + 1] - t[i0 * 2 + 1]) * (t[i2 * 2] - t[i0 * 2]));
    }
    sums[0] += local;
    sums[1] += world;
    sums[2] += uv;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RegisterObjects(benchmark::State& state) {
  SMeasuredLevel& level = MeasuredLevel();
  for (auto _ : state) benchmark::DoNotOptimize(RegisterAll(level));
  state.counters["triangles"] = static_cast<double>(kMeasuredObjects) * kGridTriangles;
}
BENCHMARK(BM_RegisterObjects)->Unit(benchmark::kMillisecond);

void BM_PlainTriangleAreas(benchmark::State& state) {
  SMeasuredLevel& level = MeasuredLevel();
  for (auto _ : state) {
    double sums[3] = {0, 0, 0};
    PlainSums(level, sums);
    // Keeps the sums in use, so the compiler can't drop the loop that makes them.
    benchmark::DoNotOptimize(sums);
  }
  state.counters["triangles"] = static_cast<double>(kMeasuredObjects) * kGridTriangles;
}
BENCHMARK(BM_PlainTriangleAreas)->Unit(benchmark::kMillisecond);

void BM_RegisterAgainstPlain(benchmark::State& state) {
  SMeasuredLevel& level = MeasuredLevel();
  double registered = 0.0;
  double plain = 0.0;
  for (auto _ : state) {
    // Both sides run in each iteration, so a change in the machine's speed falls on both and
    // disturbs the ratio less.
    registered += RegisterAll(level);
    double sums[3] = {0, 0, 0};
    plain += PlainSums(level, sums);
    benchmark::DoNotOptimize(sums);
  }
  // The objects were measured.
  const SCustomSceneNodeUD* last = SCustomSceneNodeUD::Of(level.measured.back()->GetSceneNode());
  if (last == nullptr) state.SkipWithError("the objects were not measured");
  const double n = static_cast<double>(state.iterations());
  state.counters["register_ms"] = registered * 1000 / n;
  state.counters["plain_ms"] = plain * 1000 / n;
  state.counters["ratio"] = plain > 0.0 ? registered / plain : 0.0;
}
// Each repetition starts its sums from zero and reports its own ratio over ten passes of each
// side.
BENCHMARK(BM_RegisterAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

}  // namespace
