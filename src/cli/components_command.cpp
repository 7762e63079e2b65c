/*
 * Prints the game's component registry, either as readable text or, with --schema, as a JSON
 * Schema for scene files.
 */
#include <iostream>

#include "cli/commands.hpp"
#include "game/registry.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/registry.hpp"

namespace gv::cli {

Runner add_components_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("components", "list every registered component with its fields");
  // Shared because the parser writes the flag after this function has returned, and the runner
  // reads it later still.
  auto schema = std::make_shared<bool>(false);
  cmd->add_flag("--schema", *schema, "print a JSON Schema for scene files instead");
  return [schema] {
    const Registry& registry = game_registry();
    if (*schema) {
      std::cout << scene_schema(registry).dump(2) << "\n";
      return 0;
    }
    for (const TypeInfo* t : registry.types()) {
      // An order of 0 is left out, as is an empty description.
      std::cout << t->name << (t->order ? " (order " + std::to_string(t->order) + ")" : "")
                << (t->doc.empty() ? "" : " — " + t->doc) << "\n";
      // The value shown is the field's default, read from the type's prototype rather than from a
      // live scene object.
      for (const FieldDesc& f : t->fields)
        std::cout << "  " << f.name << ": " << f.kind << " = " << f.write(*t->prototype).dump() << "\n";
      for (const RoutineDesc& r : t->routines) {
        std::cout << "  " << r.name << "(";
        for (std::size_t i = 0; i < r.params.size(); ++i) std::cout << (i ? ", " : "") << r.params[i];
        std::cout << ")\n";
      }
      for (const QueryDesc& q : t->queries) std::cout << "  " << q.name << "() -> " << q.kind << "\n";
    }
    return 0;
  };
}

}  // namespace gv::cli
