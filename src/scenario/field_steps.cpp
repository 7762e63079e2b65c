// Setting a registered field of a named object during a run, as its scene file would have set it:
// a health lowered after its start-up, a holder's index changed between two calls.
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

Action set_field(StepArgs& a) {
  const std::string object = a.text("object"), component = a.text("component"), field = a.text("field");
  const auto value = a.optional_value("value");
  if (!value) a.fail("missing \"value\"");
  const FieldDesc* f = &registered_field(a, component, field);
  return [object, component, f, v = *value](Run& run) {
    Component& c = run.component(run.object(object), component);
    try {
      run.game().set_field(c, *f, v);
    } catch (const std::exception& e) {
      throw ScenarioError("object \"" + object + "\", " + component + "." + f->name + ": " + e.what());
    }
  };
}

}  // namespace

void add_field_steps(StepTable& t) { t.add({"set_field", Timing::now, set_field}); }

}  // namespace gv::scenario
