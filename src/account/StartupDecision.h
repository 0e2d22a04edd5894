#pragma once

class Prefs;

namespace StartupDecision {
enum class FirstWindow { Agreement, Connect, Login };
// The first window: the agreement until it was accepted; connecting when both tokens are
// stored; else sign-in. Any stored value counts, whatever its content.
FirstWindow Choose(const Prefs& prefs);
} // namespace StartupDecision
