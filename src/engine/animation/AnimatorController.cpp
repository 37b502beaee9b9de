/*
 * Builds an animation state machine from text lists or from code, checking each text entry and
 * turning names into indices. Parse reads parameters first, then states, then hands each
 * transition to AddTransition, which looks names up in what has been built so far. A bad entry
 * becomes a message and is left out while the rest are still read, so callers must look at the
 * errors as well as the controller. Entries are only appended here, which keeps the indices held
 * by transitions and conditions valid.
 */
#include "animation/AnimatorController.h"

#include "runtime/TextParse.h"

namespace engine {
namespace {

bool ParseFloat(std::string_view w, float& out) {
    return ParseFiniteNumber(TrimBlanks(w), out);
}

// Takes one optional sign and then needs at least one digit: "-3" and "+3" pass, while "3.0", "-"
// and an empty text do not. It both picks the int type for an undeclared parameter and checks an
// int's default.
bool IsWhole(std::string_view w) {
    w = TrimBlanks(w);
    if (!w.empty() && (w.front() == '-' || w.front() == '+')) w.remove_prefix(1);
    if (w.empty()) return false;
    for (char c : w)
        if (c < '0' || c > '9') return false;
    return true;
}

// Refuses characters that have a meaning in the text lists, so that a name cannot be confused with
// an operator or a separator. AddParameter and AddState do not call this; the text paths check
// before they add.
bool ValidName(std::string_view n) {
    if (n.empty()) return false;
    for (char c : n)
        if (c == ' ' || c == '\t' || c == '!' || c == '=' || c == '<' || c == '>' || c == ':' || c == ',')
            return false;
    return true;
}

// Splits at the separator text, trimming the pieces.
std::vector<std::string_view> Split(std::string_view s, std::string_view sep) {
    // The result has at least one piece, so callers may read the first without a check: an empty
    // text gives one empty piece, and "a,,b" gives "a", "" and "b". The pieces are views into the
    // given text, which must outlive them.
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (true) {
        size_t at = s.find(sep, pos);
        out.push_back(
            TrimBlanks(s.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos)));
        if (at == std::string_view::npos) break;
        pos = at + sep.size();
    }
    return out;
}

std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

}  // namespace

uint32_t AnimatorHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        // The cast keeps a byte above 127 from being sign-extended where char is signed, which
        // would change the hash from one platform to another.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// The hash is a cheap first test and the name comparison settles collisions. The caller must pass
// the AnimatorHash of the same name, or nothing matches.
int AnimatorController::FindParameter(uint32_t hash, std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash && parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    return FindParameter(AnimatorHash(name), name);
}

int AnimatorController::FindState(std::string_view name) const {
    uint32_t h = AnimatorHash(name);
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == h && states[i].name == name) return static_cast<int>(i);
    return -1;
}

// A name already present keeps its type, whatever type is asked for here; the caller gets the
// existing index.
int AnimatorController::AddParameter(std::string_view name, AnimatorParameterType type) {
    int existing = FindParameter(name);
    if (existing >= 0) return existing;
    AnimatorParameter p;
    p.name = std::string(name);
    p.hash = AnimatorHash(name);
    p.type = type;
    parameters.push_back(std::move(p));
    return static_cast<int>(parameters.size() - 1);
}

// For an existing name the length and speed given are ignored. A length of zero or less becomes 1,
// while the speed is stored as it is.
int AnimatorController::AddState(std::string_view name, float length, float speed) {
    int existing = FindState(name);
    if (existing >= 0) return existing;
    AnimatorState s;
    s.name = std::string(name);
    s.hash = AnimatorHash(name);
    s.length = length > 0.0f ? length : 1.0f;
    s.speed = speed;
    states.push_back(std::move(s));
    if (states.size() == 1) defaultState = 0;
    return static_cast<int>(states.size() - 1);
}

std::vector<std::string> AnimatorController::AddTransition(std::string_view definition) {
    std::vector<std::string> errors;
    const std::string where = "transition " + Quote(definition) + ": ";
    size_t arrow = definition.find("->");
    if (arrow == std::string_view::npos) {
        errors.push_back(where + "expected 'FROM -> TO[: conditions]'");
        return errors;
    }
    std::string_view fromName = TrimBlanks(definition.substr(0, arrow));
    std::string_view rest = definition.substr(arrow + 2);
    size_t colon = rest.find(':');
    // Without a colon the count is npos, so the whole rest is the target name and the condition
    // text stays empty.
    std::string_view toName = TrimBlanks(rest.substr(0, colon));
    std::string_view condText =
        colon == std::string_view::npos ? std::string_view{} : TrimBlanks(rest.substr(colon + 1));

    AnimatorTransition tr;
    // This test must come before the lookup: kAnyState is -1, the same value FindState returns for
    // an unknown name, so only the lookup branch may treat a negative index as an error.
    if (fromName == "Any" || fromName == "*") {
        tr.from = kAnyState;
    } else if ((tr.from = FindState(fromName)) < 0) {
        errors.push_back(where + "unknown state " + Quote(fromName));
    }
    if ((tr.to = FindState(toName)) < 0) errors.push_back(where + "unknown state " + Quote(toName));

    if (!condText.empty()) {
        // "a && b" and "a, b" both join conditions.
        std::vector<std::string_view> parts;
        // Cutting at "&&" first and then at commas gives one flat list: "a && b, c" becomes a, b
        // and c. A doubled or trailing separator leaves an empty piece, which is reported below.
        for (std::string_view andPart : Split(condText, "&&"))
            for (std::string_view piece : Split(andPart, ",")) parts.push_back(piece);
        for (std::string_view c : parts) {
            if (c.empty()) {
                errors.push_back(where + "empty condition");
                continue;
            }
            // The blank after "exit" keeps a parameter such as "exitDoor" from being read as an
            // exit time. If several exit times are given, the last one stands.
            if (c.substr(0, 5) == "exit " || c == "exit") {
                float t = 0;
                if (!ParseFloat(c.substr(4), t) || t < 0.0f) {
                    errors.push_back(where + "bad exit time in " + Quote(c));
                    continue;
                }
                tr.hasExitTime = true;
                tr.exitTime = t;
                continue;
            }
            AnimatorCondition cond;
            std::string_view name, value;
            const char* op = nullptr;
            // Operators are looked for before a leading '!' is considered, so "Ride != 2" is a
            // comparison, and only a text with no operator, such as "!IsRun", can be a negation.
            for (const char* candidate : {"==", "!=", ">", "<"}) {
                size_t at = c.find(candidate);
                if (at != std::string_view::npos) {
                    op = candidate;
                    name = TrimBlanks(c.substr(0, at));
                    value = TrimBlanks(c.substr(at + std::string_view(candidate).size()));
                    break;
                }
            }
            bool negated = false;
            if (!op) {
                name = c;
                if (!name.empty() && name.front() == '!') {
                    negated = true;
                    name = TrimBlanks(name.substr(1));
                }
            }
            if (!ValidName(name)) {
                errors.push_back(where + "bad parameter name in " + Quote(c));
                continue;
            }
            const bool boolValue = value == "true" || value == "false";
            int index = FindParameter(name);
            // The first use fixes the type for later conditions too: "Ride == 2" makes an int,
            // "Speed == 0.5" and "Speed > 2" make floats, "IsRun != false" makes a bool, and a
            // bare "Jump" makes a trigger.
            if (index < 0) {
                AnimatorParameterType inferred = AnimatorParameterType::Float;
                if (!op) {
                    inferred = negated ? AnimatorParameterType::Bool : AnimatorParameterType::Trigger;
                } else if (boolValue) {
                    inferred = AnimatorParameterType::Bool;
                } else if ((std::string_view(op) == "==" || std::string_view(op) == "!=") && IsWhole(value)) {
                    inferred = AnimatorParameterType::Int;
                }
                index = AddParameter(name, inferred);
            }
            cond.parameter = index;
            // The stored type decides from here on, not the form of the text, so a declared bool
            // may be tested by its bare name although an undeclared one would have become a
            // trigger.
            const AnimatorParameterType type = parameters[static_cast<size_t>(index)].type;
            const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            if (!op) {
                if (!flag) {
                    errors.push_back(where + Quote(name) + " is a number; compare it with a value");
                    continue;
                }
                if (negated && type == AnimatorParameterType::Trigger) {
                    errors.push_back(where + "trigger " + Quote(name) + " cannot be negated");
                    continue;
                }
                cond.mode = negated ? AnimatorConditionMode::IfNot : AnimatorConditionMode::If;
            } else if (flag) {
                std::string_view o(op);
                if (!boolValue || (o != "==" && o != "!=")) {
                    errors.push_back(where + Quote(name) +
                                     " is a flag; use == true, == false or its bare name");
                    continue;
                }
                // Folds the four spellings into two: "== true" and "!= false" want the flag set,
                // "== false" and "!= true" want it clear. For "!= false" both sides are false, so
                // they are equal and the result is true.
                bool wantTrue = (value == "true") == (o == "==");
                if (!wantTrue && type == AnimatorParameterType::Trigger) {
                    errors.push_back(where + "trigger " + Quote(name) + " can only be tested as set");
                    continue;
                }
                cond.mode = wantTrue ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot;
            } else {
                // Int parameters take this path as well, so their threshold is also held as a
                // float.
                if (!ParseFloat(value, cond.threshold)) {
                    errors.push_back(where + "bad number in " + Quote(c));
                    continue;
                }
                std::string_view o(op);
                cond.mode = o == "=="   ? AnimatorConditionMode::Equals
                            : o == "!=" ? AnimatorConditionMode::NotEqual
                            : o == ">"  ? AnimatorConditionMode::Greater
                                        : AnimatorConditionMode::Less;
            }
            tr.conditions.push_back(cond);
        }
    }
    // A transition that waits on nothing leaves at the end of the clip.
    if (tr.conditions.empty() && !tr.hasExitTime) tr.hasExitTime = true;
    // One bad condition drops the whole transition, since keeping the others would let it fire on
    // less than was asked. Checking goes on after an error so that one call reports them all.
    if (errors.empty()) transitions.push_back(std::move(tr));
    return errors;
}

AnimatorControllerParse AnimatorController::Parse(const std::vector<std::string>& parameterList,
                                                  const std::vector<std::string>& stateList,
                                                  const std::vector<std::string>& transitionList,
                                                  std::string_view defaultStateName) {
    AnimatorControllerParse out;
    AnimatorController& ac = out.controller;
    for (const std::string& entry : parameterList) {
        const std::string where = "parameter " + Quote(entry) + ": ";
        std::string_view e = TrimBlanks(entry);
        size_t colon = e.find(':');
        std::string_view name = TrimBlanks(e.substr(0, colon));
        // The colon needs its own test because without one the name is the whole entry, and that
        // can be a valid name.
        if (!ValidName(name) || colon == std::string_view::npos) {
            out.errors.push_back(where + "expected 'NAME:TYPE[=DEFAULT]'");
            continue;
        }
        std::string_view typeText = TrimBlanks(e.substr(colon + 1));
        std::string_view defText;
        // For "RunSpeed:float=1" the default is "1" and the type is cut back to "float". The
        // default is taken first because the next line shortens the text it is read from.
        if (size_t eq = typeText.find('='); eq != std::string_view::npos) {
            defText = TrimBlanks(typeText.substr(eq + 1));
            typeText = TrimBlanks(typeText.substr(0, eq));
        }
        AnimatorParameterType type;
        if (typeText == "float")
            type = AnimatorParameterType::Float;
        else if (typeText == "int")
            type = AnimatorParameterType::Int;
        else if (typeText == "bool")
            type = AnimatorParameterType::Bool;
        else if (typeText == "trigger")
            type = AnimatorParameterType::Trigger;
        else {
            out.errors.push_back(where + "unknown type " + Quote(typeText) + " (float, int, bool, trigger)");
            continue;
        }
        // AddParameter would quietly return the existing index, so a repeated declaration has to
        // be caught here to be reported.
        if (ac.FindParameter(name) >= 0) {
            out.errors.push_back(where + "declared twice");
            continue;
        }
        AnimatorParameter p;
        p.name = std::string(name);
        p.hash = AnimatorHash(name);
        p.type = type;
        if (!defText.empty()) {
            bool ok = true;
            switch (type) {
                case AnimatorParameterType::Float:
                    ok = ParseFloat(defText, p.defaultFloat);
                    break;
                case AnimatorParameterType::Int: {
                    float v = 0;
                    // The whole-number test comes first so that "1.5" is refused instead of being
                    // cut to 1.
                    ok = IsWhole(defText) && ParseFloat(defText, v);
                    p.defaultInt = static_cast<int>(v);
                    break;
                }
                case AnimatorParameterType::Bool:
                case AnimatorParameterType::Trigger:
                    ok = defText == "true" || defText == "false";
                    p.defaultBool = defText == "true";
                    break;
            }
            // The parameter is still a local here, so skipping the entry also discards any default
            // written to it above.
            if (!ok) {
                out.errors.push_back(where + "bad default " + Quote(defText));
                continue;
            }
        }
        ac.parameters.push_back(std::move(p));
    }
    for (const std::string& entry : stateList) {
        const std::string where = "state " + Quote(entry) + ": ";
        std::vector<std::string_view> parts = Split(entry, ":");
        // "Run:0.8:1.5" splits into the full three pieces; a fourth is an error.
        if (!ValidName(parts[0]) || parts.size() > 3) {
            out.errors.push_back(where + "expected 'NAME[:LENGTH[:SPEED]]'");
            continue;
        }
        float length = 1.0f, speed = 1.0f;
        // Checked here because AddState would replace such a length with 1 without a word.
        if (parts.size() > 1 && (!ParseFloat(parts[1], length) || length <= 0.0f)) {
            out.errors.push_back(where + "length must be a number of seconds above 0");
            continue;
        }
        if (parts.size() > 2 && !ParseFloat(parts[2], speed)) {
            out.errors.push_back(where + "bad speed " + Quote(parts[2]));
            continue;
        }
        if (ac.FindState(parts[0]) >= 0) {
            out.errors.push_back(where + "declared twice");
            continue;
        }
        ac.AddState(parts[0], length, speed);
    }
    for (const std::string& entry : transitionList)
        for (std::string& e : ac.AddTransition(entry)) out.errors.push_back(std::move(e));
    // Set before the name is looked up, so an unknown default name is reported and the first state
    // remains the default. With no states it is -1, not an index.
    ac.defaultState = ac.states.empty() ? -1 : 0;
    if (!defaultStateName.empty()) {
        int d = ac.FindState(defaultStateName);
        if (d < 0) {
            out.errors.push_back("default state " + Quote(defaultStateName) + " is not a state");
        } else {
            ac.defaultState = d;
        }
    }
    return out;
}

}  // namespace engine
