/*
 * Formats a fact and computes its answer, taking any operator but '+' as subtraction.
 */
#include "engine/formats/Fact.h"

std::string FactText(const Fact& fact) { return std::to_string(fact.left) + fact.op + std::to_string(fact.right); }

std::int32_t FactAnswer(const Fact& fact) { return fact.op == '+' ? fact.left + fact.right : fact.left - fact.right; }
