#pragma once
// The tags the game's components test by name. Scenes set them on objects; a component that
// tells the hero, the enemies or the boss apart compares against these.
namespace gv {

inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kEnemyTag = "Enemy";
inline constexpr const char* kBossEnemyTag = "BossEnemy";
inline constexpr const char* kPlayerBulletTag = "PlayerBullet";  // the hero's projectiles

}  // namespace gv
