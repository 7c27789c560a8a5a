// The "SpawnManager" component as a solution's components library declares
// it: the spawn ids, and the waves with an entry a spawn, their enemies group
// and count. Tests and benchmarks of the spawn manager load it.
#pragma once

namespace lanthorn::test {

inline constexpr const char* kSpawnManagerComponentsXml = R"(<components>
  <component name="SpawnManager">
    <property type="array" name="EnemySpawns" value="0">
      <property type="object" name="EnemySpawn" value="-1" />
    </property>
    <property type="array" name="Waves" value="0">
      <property type="array" name="Enemies" value="0">
        <property type="template" name="EnemyTemplate" value="-1" />
        <property type="int" name="SpawnDelay" value="0" />
        <property type="object" name="RunWayPoint" value="-1" />
      </property>
      <property type="object" name="EnemiesGroup" value="-1" />
      <property type="int" name="EnemiesLessThan" value="1" />
    </property>
  </component>
</components>)";

}  // namespace lanthorn::test
