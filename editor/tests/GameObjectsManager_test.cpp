// The game-objects manager: its single instance, lookups, clearing and the
// completion of a templates load.
#include "GameObjects/GameObjectsManager.h"

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LogManager/LogManager.h"

namespace {

class GameObjectsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { m_log.EnableConsole(false); }

  // A negative id leaves the template without one, for FinishTemplatesLoad() to fill in. The
  // manager takes the template over, so the returned pointer must not be followed once a template
  // of the same name has replaced it or the manager was cleared.
  CGameObjectTemplate* AddTemplate(const char* name, int id) {
    auto* pTemplate = new CGameObjectTemplate(name, "");
    if (id >= 0) pTemplate->SetId(id);
    m_manager.AddTemplate(pTemplate);
    return pTemplate;
  }

  CLogManager m_log;
  CGameObjectsManager m_manager;
};

// Uses no fixture, because the fixture's own manager would already be published and the first
// check needs none alive. The inner block ends the manager's life before the last check.
TEST(GameObjectsManagerLifetime, PublishesItselfWhileItLives) {
  EXPECT_EQ(CGameObjectsManager::GetSingleton(), nullptr);
  {
    CGameObjectsManager manager;
    EXPECT_EQ(CGameObjectsManager::GetSingleton(), &manager);
    EXPECT_EQ(manager.GetSaveState(), ESS_NONE);
    EXPECT_FALSE(manager.AreTemplatesLoaded());
    EXPECT_EQ(manager.GetRootTemplate(), nullptr);
  }
  EXPECT_EQ(CGameObjectsManager::GetSingleton(), nullptr);
}

TEST_F(GameObjectsManagerTest, FindTemplateByIdTakesTheFirstNameOfTwoWithOneId) {
  AddTemplate("Zebra", 7);
  CGameObjectTemplate* apple = AddTemplate("Apple", 7);
  AddTemplate("Mango", 8);
  // Zebra was added first, yet Apple is found: the order of names decides, not the order of
  // adding.
  EXPECT_EQ(m_manager.FindTemplateById(7), apple);
  EXPECT_EQ(m_manager.FindTemplateById(99), nullptr);
  EXPECT_EQ(m_manager.FindTemplate("Mango")->GetId(), 8);
  EXPECT_EQ(m_manager.FindTemplate("mango"), nullptr);  // case-sensitive
}

// A failed lookup gives null and an unset flag reads as false, so callers have to test the pointer
// before using it.
TEST_F(GameObjectsManagerTest, LookupsOfUnknownNamesAndIdsAreNull) {
  EXPECT_EQ(m_manager.FindComponent("None"), nullptr);
  EXPECT_EQ(m_manager.FindComponentById(42), nullptr);
  EXPECT_EQ(m_manager.FindEnum("None"), nullptr);
  EXPECT_EQ(m_manager.FindTemplate(""), nullptr);
  EXPECT_FALSE(m_manager.GetConfigFlag("None"));
}

TEST_F(GameObjectsManagerTest, AddingATemplateOfTheSameNameReplacesIt) {
  CGameObjectTemplate* first = AddTemplate("Door", 1);
  // The root is set before the replacement, to show that it is reset to null and not moved on to
  // the new "Door".
  m_manager.SetRootTemplate(first);
  CGameObjectTemplate* second = AddTemplate("Door", 2);
  EXPECT_EQ(m_manager.GetTemplates().size(), 1u);
  EXPECT_EQ(m_manager.FindTemplate("Door"), second);
  EXPECT_EQ(m_manager.GetRootTemplate(), nullptr);  // never a deleted template
}

// The chosen template: none at first, the named one once chosen, none once
// the library holds no template of that name.
TEST_F(GameObjectsManagerTest, TheSelectedTemplateIsTheChosenOneWhileItExists) {
  EXPECT_EQ(m_manager.GetSelectedTemplate(), nullptr);
  EXPECT_FALSE(m_manager.HasSelectedTemplate());

  CGameObjectTemplate* barrel = AddTemplate("Barrel", 4);
  AddTemplate("Crate", 5);
  ASSERT_TRUE(m_manager.SelectTemplateByName("Barrel"));
  EXPECT_EQ(m_manager.GetSelectedTemplate(), barrel);
  EXPECT_TRUE(m_manager.HasSelectedTemplate());

  // The selection is kept as a name, not as a pointer. After the rename the name "Barrel" is still
  // remembered but finds nothing, although the same template lives on as "Keg".
  m_manager.RenameTemplate("Barrel", "Keg");
  EXPECT_EQ(m_manager.GetSelectedTemplateName(), "Barrel");
  EXPECT_EQ(m_manager.GetSelectedTemplate(), nullptr);
  EXPECT_FALSE(m_manager.HasSelectedTemplate());
}

TEST_F(GameObjectsManagerTest, ClearForgetsEveryLibrary) {
  CGameObjectTemplate* root = AddTemplate("Root", 1);
  m_manager.SetRootTemplate(root);
  m_manager.AddEnum(new CEnumDefinition("SolutionLevels"));
  // Turns the loaded mark on first; otherwise its being off after Clear() would prove nothing.
  m_manager.FinishTemplatesLoad();
  ASSERT_TRUE(m_manager.AreTemplatesLoaded());

  m_manager.Clear();
  EXPECT_TRUE(m_manager.GetTemplates().empty());
  EXPECT_TRUE(m_manager.GetEnums().empty());
  EXPECT_TRUE(m_manager.GetComponents().empty());
  EXPECT_EQ(m_manager.GetRootTemplate(), nullptr);
  EXPECT_FALSE(m_manager.AreTemplatesLoaded());
  EXPECT_FALSE(m_manager.AreComponentsLoaded());
}

TEST_F(GameObjectsManagerTest, FinishingALoadGivesMissingIdsAndMarksTemplatesLoaded) {
  // The counter is static and so shared by all templates in the process. Setting it makes the
  // result predictable: the template without an id gets 500, while the one with id 3 keeps it.
  CGameObjectTemplate::SetIdCounter(500);
  CGameObjectTemplate* without = AddTemplate("NoId", -1);
  CGameObjectTemplate* with = AddTemplate("HasId", 3);
  m_manager.FinishTemplatesLoad();
  EXPECT_EQ(without->GetId(), 500);
  EXPECT_EQ(with->GetId(), 3);
  EXPECT_TRUE(m_manager.AreTemplatesLoaded());
}

// The mark says that a load was completed, not that it brought in templates, so an empty library
// counts as loaded too.
TEST_F(GameObjectsManagerTest, FinishingALoadWithoutTemplatesStillMarksThemLoaded) {
  m_manager.FinishTemplatesLoad();
  EXPECT_TRUE(m_manager.AreTemplatesLoaded());
}

// With no load running, the tops of both stacks and the current component and template are null,
// so code that uses them during a read must allow for null.
TEST_F(GameObjectsManagerTest, ReadStacksAreEmptyOutsideALoad) {
  EXPECT_EQ(m_manager.GetTopProperty(), nullptr);
  EXPECT_EQ(m_manager.GetTopElementDefinition(), nullptr);
  m_manager.PopProperty();  // harmless on an empty stack
  m_manager.PopElementDefinition();
  EXPECT_EQ(m_manager.GetCurrentComponent(), nullptr);
  EXPECT_EQ(m_manager.GetCurrentTemplate(), nullptr);
}

}  // namespace
