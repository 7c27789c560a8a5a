// Loading a templates library of 5,000 templates, against pugixml's parse of
// the same file alone; the ratio of the two is the reader's own cost.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "generatedLibrary.h"

namespace {

using lanthorn::bench::Folder;
using lanthorn::bench::SLoader;

double ParseSeconds() {
  const auto start = std::chrono::steady_clock::now();
  {
    // Released inside the measured time, as the loader releases its own.
    pugi::xml_document document;
    benchmark::DoNotOptimize(
        document.load_file((Folder() / "templates.xml").c_str(), pugi::parse_default, pugi::encoding_auto));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PugixmlParseOnly(benchmark::State& state) {
  Folder();  // generated before the clock runs
  for (auto _ : state) ParseSeconds();
}
BENCHMARK(BM_PugixmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_LoadObjectTemplates(benchmark::State& state) {
  SLoader loader;
  for (auto _ : state) {
    state.PauseTiming();
    loader.Prepare();
    state.ResumeTiming();
    loader.manager.LoadObjectTemplates(0);
  }
  state.counters["templates"] = static_cast<double>(loader.manager.GetTemplates().size());
}
BENCHMARK(BM_LoadObjectTemplates)->Unit(benchmark::kMillisecond);

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The parse and one side, alternately, in one run: before each timed side
// the manager is emptied and given its components again (untimed), then
// setUp prepares the side. Reports the side's and the parse's mean times and
// "ratio", the side's time over the parse's.
template <typename SetUp, typename Side>
void AlternateWithParse(benchmark::State& state, SLoader& loader, const char* name, SetUp setUp, Side side) {
  double parse = 0;
  double timed = 0;
  for (auto _ : state) {
    parse += ParseSeconds();
    state.PauseTiming();
    loader.Prepare();
    setUp();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    side();
    timed += Since(start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parse * 1000 / iterations;
  state.counters[std::string(name) + "_ms"] = timed * 1000 / iterations;
  state.counters["ratio"] = parse > 0 ? timed / parse : 0;
}

// The load and the parse: "ratio" is load time over parse time (the aim is 3
// or less).
void BM_LoadOverParseRatio(benchmark::State& state) {
  SLoader loader;
  AlternateWithParse(
      state, loader, "load", [] {}, [&loader] { loader.manager.LoadObjectTemplates(0); });
}
BENCHMARK(BM_LoadOverParseRatio)->Unit(benchmark::kMillisecond);

// How near its floor the load can come. Any reader of this library pays
// three things besides the parse: walking every element and attribute of the
// parsed document, and, per template, the steps the manager and the
// templates must take whatever reads them (the template made, named and
// entered by name, its components' properties copied in, each value set from
// its text, the array sized). Each is timed here alone and together, against
// the same parse in the same run.

// Every element and attribute of the document visited once, its name and
// value read, as any reader must.
size_t WalkElement(const pugi::xml_node& node) {
  size_t sum = 0;
  for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
       attribute = attribute.next_attribute())
    sum += static_cast<unsigned char>(*attribute.name()) + static_cast<unsigned char>(*attribute.value());
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element)
      sum += WalkElement(child) + static_cast<unsigned char>(*child.name());
  return sum;
}

void BM_DocumentWalkOverParse(benchmark::State& state) {
  double parse = 0;
  double walk = 0;
  for (auto _ : state) {
    const auto parseStart = std::chrono::steady_clock::now();
    pugi::xml_document document;
    document.load_file((Folder() / "templates.xml").c_str(), pugi::parse_default, pugi::encoding_auto);
    parse += Since(parseStart);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(WalkElement(document));
    walk += Since(start);
  }
  state.counters["parse_ms"] = parse * 1000 / static_cast<double>(state.iterations());
  state.counters["walk_ms"] = walk * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = parse > 0 ? walk / parse : 0;
}
BENCHMARK(BM_DocumentWalkOverParse)->Unit(benchmark::kMillisecond);

// The generated library's three components, found again after each
// Prepare (which makes them anew).
struct SComponents {
  void Find(const CGameObjectsManager& manager) {
    base = manager.FindComponent("Base");
    path = manager.FindComponent("Path");
    logic = manager.FindComponent("Logic");
  }
  CComponentTemplate* base = nullptr;
  CComponentTemplate* path = nullptr;
  CComponentTemplate* logic = nullptr;
};

// The per-template steps on the library's own texts, with no document: what
// the generated library holds, template by template.
struct STemplateSteps {
  explicit STemplateSteps(CGameObjectsManager& owner) : manager(owner) {
    for (int t = 0; t < lanthorn::bench::kTemplates; ++t) {
      names.push_back(wxString::Format("Template%d", t));
      counts.push_back(std::to_string(t));
      meshes.push_back("mesh" + std::to_string(t) + ".bdae");
    }
  }
  void Run() {
    for (int g = 0; g < lanthorn::bench::kGroups; ++g) {
      const auto group = std::make_shared<const wxString>(wxString::Format("Group%d", g));
      for (int t = g; t < lanthorn::bench::kTemplates; t += lanthorn::bench::kGroups) {
        auto* tmpl = new CGameObjectTemplate();
        tmpl->SetName(names[static_cast<size_t>(t)]);
        tmpl->SetId(1000 + t);
        tmpl->SetLibraryIndex(0);
        tmpl->SetGroup(group);
        tmpl->AddComponent(components.base);
        const auto& properties = tmpl->GetProperties();
        properties[0]->SetValueUtf8(counts[static_cast<size_t>(t)].c_str(), scratch);
        properties[1]->SetValueUtf8(meshes[static_cast<size_t>(t)].c_str(), scratch);
        properties[2]->SetValueUtf8("1.000, 2.000, 3.000", scratch);
        properties[3]->SetValueUtf8("false", scratch);
        size_t logicAt = 4;
        if (t % 3 == 0) {
          tmpl->AddComponent(components.path);
          properties[4]->SetValueUtf8("2.000", scratch);
          properties[5]->SetValueUtf8("2", scratch);
          CArrayProperty* array = properties[5]->AsArrayProperty();
          array->ApplySize();
          for (int i = 0; i < 2; ++i) {
            const auto& element = array->GetElement(i)->GetProperties();
            element[0]->SetValueUtf8("1.000, 0.000, 1.000", scratch);
            element[1]->SetValueUtf8("3", scratch);
          }
          logicAt = 6;
        }
        tmpl->AddComponent(components.logic);
        properties[logicAt]->SetValueUtf8("walk", scratch);
        properties[logicAt + 1]->SetValueUtf8("2", scratch);
        manager.AddTemplate(tmpl);
      }
    }
  }
  CGameObjectsManager& manager;
  std::vector<wxString> names;
  std::vector<std::string> counts;
  std::vector<std::string> meshes;
  SComponents components;
  wxString scratch;
};

void BM_TemplateStepsOverParse(benchmark::State& state) {
  SLoader loader;
  STemplateSteps steps(loader.manager);
  AlternateWithParse(
      state, loader, "steps", [&] { steps.components.Find(loader.manager); }, [&steps] { steps.Run(); });
}
BENCHMARK(BM_TemplateStepsOverParse)->Unit(benchmark::kMillisecond);

// The least reader: the parse, one walk, and the steps, with every property
// and value taken by its place in the file instead of by its name.
struct SLeastReader {
  void Values(const pugi::xml_node& parent, CBaseProperty* const* properties) {
    size_t next = 0;
    for (pugi::xml_node value = parent.first_child(); value; value = value.next_sibling()) {
      if (value.type() != pugi::node_element) continue;
      CBaseProperty* property = properties[next++];
      property->SetValueUtf8(value.first_attribute().next_attribute().value(), scratch);
      if (CArrayProperty* array = property->AsArrayProperty()) {
        array->ApplySize();
        int index = 0;
        for (pugi::xml_node element = value.first_child(); element; element = element.next_sibling())
          if (element.type() == pugi::node_element)
            Values(element, array->GetElement(index++)->GetProperties().data());
      }
    }
  }
  void Object(const pugi::xml_node& object, const std::shared_ptr<const wxString>& group) {
    auto* tmpl = new CGameObjectTemplate();
    tmpl->SetName(AssignUtf8Text(name, object.first_attribute().value()));
    tmpl->SetId(std::atoi(object.attribute("id").value()));
    tmpl->SetLibraryIndex(0);
    tmpl->SetGroup(group);
    for (pugi::xml_node component = object.first_child(); component; component = component.next_sibling()) {
      if (component.type() != pugi::node_element) continue;
      const char first = *component.first_attribute().value();
      const size_t at = tmpl->GetProperties().size();
      tmpl->AddComponent(first == 'B' ? components.base : first == 'P' ? components.path : components.logic);
      Values(component, tmpl->GetProperties().data() + at);
    }
    manager->AddTemplate(tmpl);
  }
  void Read() {
    pugi::xml_document document;
    document.load_file((Folder() / "templates.xml").c_str(), pugi::parse_default, pugi::encoding_auto);
    for (pugi::xml_node group = document.first_child().first_child(); group; group = group.next_sibling()) {
      if (group.type() != pugi::node_element) continue;
      const auto groupName = std::make_shared<const wxString>(ToWx(group.first_attribute().value()));
      for (pugi::xml_node object = group.first_child(); object; object = object.next_sibling())
        if (object.type() == pugi::node_element) Object(object, groupName);
    }
  }
  static wxString ToWx(const char* text) { return wxString::FromUTF8(text); }
  CGameObjectsManager* manager = nullptr;
  SComponents components;
  wxString scratch;
  wxString name;
};

void BM_LeastReaderOverParse(benchmark::State& state) {
  SLoader loader;
  SLeastReader reader;
  reader.manager = &loader.manager;
  AlternateWithParse(
      state, loader, "read", [&] { reader.components.Find(loader.manager); }, [&reader] { reader.Read(); });
  state.counters["templates"] = static_cast<double>(loader.manager.GetTemplates().size());
}
BENCHMARK(BM_LeastReaderOverParse)->Unit(benchmark::kMillisecond);

}  // namespace
