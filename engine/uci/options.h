// The UCI options: one table declares each option once (its name, kind,
// default, range, the setting it changes and what runs on a change); the
// reply to `uci`, `setoption` and the defaults are all read from it. The
// settings themselves are defined in options.cpp and declared by the
// subsystem that reads them.
#pragma once
#include <variant>

#include "position.h"

enum class OptionKind { CHECK, SPIN, STRING, BUTTON };

// The setting a row changes: a flag, a number, or a text of `size` bytes
// (std::monostate: a row that changes no setting of its own).
struct TextSetting {
  char* text;
  int size;
};
using OptionSetting = std::variant<std::monostate, bool*, int*, sint64*, volatile uint64*, TextSetting>;

struct UciOption {
  const char* name;   // as announced, with its words in parentheses
  const char* alias;  // a second spelling that is not announced, or nullptr
  OptionKind kind;
  sint64 def, min, max;  // a check's default is 0 or 1; strings start empty
  OptionSetting setting;
  // The confirmation sent once the setting is changed (with its value as %d
  // or %s), or nullptr for none.
  const char* echo;
  // Runs once the setting is changed (a button: when pressed; a string: when
  // it names a directory), or nullptr.
  void (*changed)(typePOS* POSITION);
  // Takes the place of the setting and its echo, for options whose size is
  // that of a table (the value text as given), or nullptr.
  void (*apply)(const UciOption& row, const char* value);
};

// Every option, in the order of the reply to `uci`.
extern const UciOption UCI_OPTIONS[];
extern const int UCI_OPTION_COUNT;

// The option lines of the reply to `uci`.
void SendOptionList();
// Applies one `setoption name` text (what follows "setoption name "): the
// option's name, whole and in any case (the words in parentheses may be left
// out), then "value" and the value; an unknown name gets one info string.
void SetOption(typePOS* POSITION, char* N);
// Defaults of the piece-value options.
void SetMaterialScaleDefaults();
// Defaults of the options that start-up sets after the new game.
void SetOptionDefaults();
