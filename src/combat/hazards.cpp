/*
 * Gives ordinary enemies and level props their reactions, partly on contact and partly by checks
 * made every frame. A hit only lowers the health number; the enemy's own update then moves the
 * slider, shows the bar and removes the object, so both components must sit on one object.
 */
#include "combat/hazards.hpp"

#include "combat/boss_parts.hpp"
#include "platform/character/character.hpp"
#include "platform/engine/game.hpp"
#include "shared/tags.hpp"

namespace gv {

void Enemy_Health::start() {
  health = maxhealth;
  slider->value = health / maxhealth;
}

void Enemy_Health::update() {
  slider->value = calculatehealth();
  if (health < maxhealth) healthbarUI->set_active(true);
  if (health <= 0) object().destroy();
}

void Enemy_Health::on_trigger_enter_2d(const Collider2D& other) {
  if (other.compare_tag(kPlayerBulletTag)) game().log().info("yes");
}

void Enemy_Hit::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerBulletTag)) return;
  object().require<Enemy_Health>().health -= damage;
  other.object.set_active(false);
}

void enemies_shutdown::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerTag)) return;
  for (std::int32_t i = 0; i < Enemies.size(); ++i) {
    GameObject& enemy = Enemies.at(i);
    enemy.require<WeaponHandlerAbility>().set_enabled(false);
    enemy.require<ShootOnSightBehaviour>().set_enabled(false);
  }
}

void Kill_4Enemeis::update() {
  if (!show_enemy_count(game(), *countenemy)) return;
  anime->set_enabled(true);
  // Ends the per-frame count, so the animation is started only once.
  require_named(*Kill4enemies_script, "Kill_4Enemeis").set_enabled(false);
}

void player_collison_constraints::on_trigger_enter_2d(const Collider2D& other) {
  if (other.compare_tag(kPlayerTag)) player->require<BoxCollider2D>().set_enabled(false);
}

void OnColide::on_trigger_enter_2d(const Collider2D&) { anime->object().require<Animator>().set_enabled(true); }

void Blocks_level12::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerTag)) return;
  AnyBlock->object().require<Animator>().set_enabled(true);
  Block->set_active(false);
}

void Move_Eyes::update() {
  // Measured from the parent and not from the eye, so the eye's own offset does not feed back into
  // the next frame. A difference of (6, 0, 0) with power 0.5 gives (3, 0, 0), cut to (2, 0, 0) at
  // maxDistance 2.
  Vec3 d = target->position() - object().transform().require_parent().position();
  d = d * power;
  d = clamp_magnitude(d, maxDistance);
  object().transform().set_local_position(d);
}

}  // namespace gv
