/*
 * Tells steps that check something from steps that do something by the alternative the variant
 * holds; an expectation type missing from this list would count as an action.
 */
#include "app/script/step.h"

namespace script {

bool is_expectation(const Action& action) {
    return std::holds_alternative<ExpectWindow>(action) ||
           std::holds_alternative<ExpectDialog>(action) ||
           std::holds_alternative<ExpectText>(action) ||
           std::holds_alternative<ExpectControl>(action) ||
           std::holds_alternative<ExpectFocus>(action) ||
           std::holds_alternative<ExpectEnabled>(action) ||
           std::holds_alternative<ExpectDisabled>(action) ||
           std::holds_alternative<ExpectEnded>(action);
}

} // namespace script
