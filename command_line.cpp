/*
 * Turns the arguments into an answer, made of an exit status and the texts for standard output and
 * standard error, or into nothing when the program itself should run. answerCommandLine picks the
 * case by the first argument. The plan command goes through a chain of steps that each return
 * either a value or the message of what is wrong, and the first message ends the chain. Option
 * names, usage, help and value checks draw on the one table kToolsFields, so that they agree.
 * Answers are only built here; printCommandLineAnswer writes them out and settles the final
 * status.
 */
#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>
#include <variant>

#include "core/program_errors.h"
#include "core/version.h"
#include "live/option_argument.h"
#include "live_command.h"
#include "numbers/number_text.h"
#include "settings/settings_file.h"
#include "setup/plan_json.h"
#include "setup/decimal_text.h"
#include "setup/setup_plan.h"
#include "setup/setup_sheet.h"
#include "setup/tools_fields.h"
#include "setup/tools_file.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

namespace {

// helpText puts the table's options straight after this text, so it has to end inside the list of
// plan options. kHelpLive opens with an empty line to close that list.
constexpr std::string_view kHelpHead =
    "Corner weights for the track: type the four corner weights, or a total and\n"
    "the wanted front, right and cross-weight shares, on one 80x25 screen.\n"
    "The settings are kept in balanzo.ini in the current directory.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --tools    run with the setup tools on menu key 6 (targets, ballast,\n"
    "             wedge and the setups log balanzo-setups.csv)\n"
    "\n"
    "  plan       print the setup plan for the sheet in balanzo.ini as one JSON\n"
    "             object: the targets' corners, the ballast (mass, x behind the\n"
    "             front axle, y right of the centreline) and the wedge; weights\n"
    "             in the sheet's units\n"
    "    --file PATH           the settings file (default balanzo.ini)\n"
    "    --text                the setup sheet to print (80 columns) for the JSON\n"
    "    --note TEXT           the sheet's note\n"
    "    --length-unit UNIT    the sheet's length unit: in, cm, mm or m\n"
    "    --car NAME            a car of balanzo-tools.ini beside the settings file:\n"
    "                          its values, which the options below change\n";

// The live readings (balanzo --live, balanzo read): their options are taken
// apart from these (live/live_options.h); the manual page tells them whole.
constexpr std::string_view kHelpLive =
    "\n"
    "  --live SOURCE  read the scales from SOURCE and follow the corners as they\n"
    "             settle: a serial device, a FIFO or a file being written,\n"
    "             tcp:HOST:PORT, COMn on Windows, or CORNER=SOURCE for one pad;\n"
    "             given again for each source, with --baud N, --format NAME,\n"
    "             --order CORNERS, --unit UNIT, --record FILE, --replay FILE\n"
    "  read       print the settled corners, the total and the shares of\n"
    "             SOURCE... as one JSON object (--timeout SECONDS, --file PATH\n"
    "             and the options of --live)\n";

constexpr std::string_view kHelpTail =
    "\n"
    "Run it without arguments in a terminal of at least 80 columns and 24 rows;\n"
    "see balanzo(1) for the keys.\n";

// The help and the usage end by this column.
constexpr std::size_t kHelpWidth = 79;
// Where the explanations start, counted from 0. The option lines typed out above keep to it by
// hand: "    --file PATH" is 15 characters, followed by 11 spaces.
constexpr std::size_t kOptionColumn = 26;

// The word shown for an option's value in the usage and the help. There is no default label, so a
// compiler that checks switches over enums can point out a unit added later; until it has a case
// it reads NUMBER.
std::string_view placeholderOf(const ToolsField& field) {
  switch (field.unit) {
    case FieldUnit::weight: return "WEIGHT";
    case FieldUnit::percent: return "PERCENT";
    case FieldUnit::length: return "LENGTH";
    case FieldUnit::volume: return "VOLUME";
    case FieldUnit::none: break;
  }
  return "NUMBER";
}

// The usage, its plan options from the tools' table (those of the tools'
// screen; the rest are in the help), wrapped by kHelpWidth.
std::string usageText() {
  std::string usage = "Usage: balanzo [--help | --version | --tools]\n";
  // As wide as "       balanzo plan ", so wrapped options line up under the first one.
  const std::string indent(20, ' ');
  std::string line = "       balanzo plan [--file PATH] [--car NAME] [--text]";
  // One turn more than there are screen fields: the last adds the word that stands for the
  // remaining options, wrapped like the others.
  for (std::size_t i = 0; i <= kScreenFields; ++i) {
    std::string word = "[OPTION VALUE]...";
    if (i < kScreenFields) {
      const ToolsField& field = kToolsFields[i];
      word = std::string(field.option) + " " + std::string(placeholderOf(field));
      // Brackets mark an option that plan can do without.
      if (!field.neededByPlan) word = "[" + word + "]";
    }
    // The 1 is the space before the word. The opening line has 55 characters, so a word of 23
    // still fits (55 + 1 + 23 = 79) and one of 24 starts a new line.
    if (line.size() + 1 + word.size() > kHelpWidth) {
      usage.append(line).append("\n");
      line = indent + word;
    } else {
      line.append(" ").append(word);
    }
  }
  // The loop writes a line out only when the next word overflows it, so the last one is still
  // pending here.
  usage.append(line).append("\n");
  return usage.append("       balanzo --live SOURCE... [--tools] [LIVE OPTION VALUE]...\n")
      .append("       balanzo read SOURCE... [--timeout SECONDS] [--file PATH]\n")
      .append("                    [LIVE OPTION VALUE]...\n");
}

// The help: its plan options' lines from the tools' table.
std::string helpText() {
  std::string help = usageText();
  help.append(kHelpHead);
  for (const ToolsField& field : kToolsFields) {
    std::string line = "    " + std::string(field.option) + " " + std::string(placeholderOf(field));
    // Pads to the column of the explanations: 15 characters grow to 26. A line already 26 or
    // longer gets a single space, so the option never runs into its explanation.
    line.resize(std::max(line.size() + 1, kOptionColumn), ' ');
    help.append(line).append(field.help).append("\n");
  }
  return help.append(kHelpLive).append(kHelpTail);
}

// Exit statuses: 2 when the arguments are refused, 1 when the answer could not be written.
constexpr int kBadArguments = 2;
constexpr int kAnswerNotWritten = 1;
constexpr std::string_view kToolsOption = "--tools";
constexpr std::string_view kPlanCommand = "plan";

CommandLineAnswer refuse(std::string_view argument) {
  std::string err = "balanzo: unrecognised argument '";
  err.append(argument);
  err.append("'\n");
  err.append(usageText());
  return {kBadArguments, {}, err};
}

// Also used when the arguments are well formed but no plan can be made from them, so those cases
// end with the same status and the usage.
CommandLineAnswer refusePlan(std::string_view message) {
  std::string err = "balanzo plan: ";
  err.append(message).append("\n").append(usageText());
  return {kBadArguments, {}, err};
}

// --- balanzo plan -------------------------------------------------------------

constexpr std::string_view kFileOption = "--file";
// The setup sheet in place of the JSON, its note and the car's length unit.
constexpr std::string_view kTextOption = "--text";
constexpr std::string_view kNoteOption = "--note";
constexpr std::string_view kLengthUnitOption = "--length-unit";
// A car of balanzo-tools.ini beside the settings file, whose values the
// options then change.
constexpr std::string_view kCarOption = "--car";

// Knows only the options that take a value. --text takes none and is dealt with before this is
// asked.
bool isPlanOption(std::string_view name) {
  if (name == kFileOption || name == kNoteOption || name == kLengthUnitOption || name == kCarOption) return true;
  for (const ToolsField& field : kToolsFields) {
    if (name == field.option) return true;
  }
  return false;
}

// The options and their values (as --name VALUE or --name=VALUE), or the
// message of the first that is wrong.
using PlanOptions = std::map<std::string, std::string, std::less<>>;

std::variant<PlanOptions, std::string> readPlanOptions(std::span<const char* const> arguments) {
  PlanOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    const std::string_view name = optionName(argument);
    if (argument == kTextOption) {
      // emplace leaves an existing entry alone and reports false, so a repeated option is refused
      // instead of one value silently winning. The empty value is a filler: only the presence of
      // --text is asked for later.
      if (!options.emplace(std::string(argument), "").second) return std::string(argument) + " is given twice";
      continue;
    }
    if (!isPlanOption(name)) return "unrecognised argument '" + std::string(argument) + "'";
    const std::optional<std::string_view> value = optionValue(arguments, i);
    if (!value) return std::string(name) + " needs a value";
    if (!options.emplace(std::string(name), std::string(*value)).second) {
      return std::string(name) + " is given twice";
    }
  }
  return options;
}

// The tools' values from the options, in the table's order, or the message
// of the first value that is wrong or missing. A weight is in the sheet's
// units.
std::variant<ToolsSettings, std::string> planInputOf(const PlanOptions& options, const ToolsSettings* car) {
  ToolsSettings input = car != nullptr ? *car : ToolsSettings{};
  for (const ToolsField& field : kToolsFields) {
    const auto found = options.find(field.option);
    if (found == options.end()) {
      // With a car, an option left out keeps the car's value, so even a needed one may be missing.
      if (car != nullptr) continue;
      if (field.neededByPlan) return std::string(field.option) + " is needed";
      // Without a car, an optional value that was not given counts as absent, whatever
      // ToolsSettings starts out with.
      if (field.optional_ != nullptr) *field.optional_(input) = std::nullopt;
      continue;
    }
    const std::optional<double> value = wholeNumber(found->second);
    if (!value) return std::string(field.option) + " '" + found->second + "' is not a number";
    if (auto refusal = rangeRefusal(field, *value)) return *refusal;
    // The settings file has not been read at this point, so the sheet's units are not known yet
    // and none is passed.
    setField(field, input, *value, WeightUnits::none);
  }
  return input;
}

// The car named by --car in the tools' file beside `settingsPath`, or why
// there is none.
std::variant<ToolsSettings, std::string> carOf(FileOps& files, const std::string& settingsPath,
                                               const std::string& name) {
  const ToolsFileLoad load = loadToolsFile(files, besideFile(settingsPath, toolsFileName));
  // Asked before the state, so that a file with a problem is reported as such and not as absent.
  if (!load.problem.empty()) return load.problem;
  if (load.state == ToolsFileLoad::State::none) return std::string("there is no ") + toolsFileName;
  const auto found = load.read.find(name);
  if (!found) return "there is no car '" + name + "' in " + toolsFileName;
  return load.read.cars[*found].settings;
}

// Checks everything the arguments can get wrong before it opens the settings file, so a bad option
// is reported even where that file does not exist.
CommandLineAnswer answerPlan(std::span<const char* const> arguments, FileOps& files) {
  auto read = readPlanOptions(arguments);
  if (auto* problem = std::get_if<std::string>(&read)) return refusePlan(*problem);
  const PlanOptions& options = std::get<PlanOptions>(read);
  const auto file = options.find(kFileOption);
  const std::string settingsPath = file != options.end() ? file->second : settingsFileName;
  std::optional<ToolsSettings> car;
  if (const auto name = options.find(kCarOption); name != options.end()) {
    auto found = carOf(files, settingsPath, name->second);
    if (auto* problem = std::get_if<std::string>(&found)) return refusePlan(*problem);
    car = std::get<ToolsSettings>(found);
  }
  auto values = planInputOf(options, car ? &*car : nullptr);
  if (auto* problem = std::get_if<std::string>(&values)) return refusePlan(*problem);
  const ToolsSettings& chosen = std::get<ToolsSettings>(values);
  const auto lengthUnitOption = options.find(kLengthUnitOption);
  // The option outranks the unit kept with the car. An empty unit passes the check below and is
  // handed on as it is.
  const std::string lengthUnit = lengthUnitOption != options.end() ? lengthUnitOption->second : chosen.lengthUnit;
  if (!lengthUnit.empty() && std::find(kLengthUnits.begin(), kLengthUnits.end(), lengthUnit) == kLengthUnits.end()) {
    return refusePlan(std::string(kLengthUnitOption) + " is one of in, cm, mm and m");
  }
  // A car that cannot be planned for is a bad value, whatever the file.
  if (auto refusal = carRefusal(planValuesFor(chosen, WeightUnits::none).car)) return refusePlan(refusal->message);

  const SettingsFile settings(files, settingsPath);
  WeightSheet sheet;
  // The loader's own messages and status, as at start-up.
  if (!settingsFileExists(settings)) return {kFailureStatus, {}, "Initialization file does not exist\n"};
  // A failure while reading becomes an answer with its own status and message. The usage is left
  // out, since the arguments are not at fault.
  try {
    readSettingsFile(sheet, settings);
  } catch (const FatalError& failure) {
    return {failure.status(), {}, std::string(failure.what()) + "\n"};
  }
  // The car's weights in the sheet's units (a value typed as an option is in
  // them already).
  const PlanValues input = planValuesFor(chosen, unitsOfSheet(sheet.units));
  // The earlier conversion was used only for its car, so a refusal is first looked at here, with
  // the sheet's units known.
  if (input.refusal) return refusePlan(*input.refusal);
  const CornerSet measured = cornerSetOf(sheet.leftFront, sheet.rightFront, sheet.leftRear, sheet.rightRear);
  const auto plan = planSetup(measured, input.targets, input.car, input.tolerance);
  if (auto* refusal = std::get_if<PlanRefusal>(&plan)) return refusePlan(refusal->message);
  // The note and the length unit go only into the printed sheet; the JSON takes neither, though a
  // wrong unit is refused for both.
  if (options.contains(kTextOption)) {
    const auto note = options.find(kNoteOption);
    return {0,
            setupSheetText(std::get<SetupPlan>(plan), input, sheet.units, lengthUnit,
                           note != options.end() ? note->second : std::string()),
            {}};
  }
  return {0, planJson(std::get<SetupPlan>(plan), sheet.units) + "\n", {}};
}

}  // namespace

// An empty result means that no answer is due and the program should start. plan and read come
// before the count of arguments is checked, because they take arguments of their own.
std::optional<CommandLineAnswer> answerCommandLine(std::span<const char* const> arguments, FileOps& files) {
  if (arguments.empty()) return std::nullopt;
  const std::string_view option = arguments[0];
  if (option == kPlanCommand) return answerPlan(arguments.subspan(1), files);
  if (option == "read") return answerRead(arguments.subspan(1), files, steadyClock(), hostSourceWait());
  if (arguments.size() > 1) {
    // Blames the argument that is really out of place: "--help x" names x, since --help is fine by
    // itself, while "x --help" names x as the unknown first one.
    const bool alone = option == "--help" || option == "--version" || option == kToolsOption;
    return refuse(alone ? arguments[1] : option);
  }
  // Not an answer but a way to run: runOptions reads the same argument again and turns the tools
  // on.
  if (option == kToolsOption) return std::nullopt;
  if (option == "--help") return CommandLineAnswer{0, helpText(), {}};
  if (option == "--version") return CommandLineAnswer{0, "balanzo " + std::string(kVersion) + "\n", {}};
  return refuse(option);
}

// True only for --tools as the sole argument; an empty list gives false.
RunOptions runOptions(std::span<const char* const> arguments) {
  return {arguments.size() == 1 && std::string_view(arguments[0]) == kToolsOption};
}

int printCommandLineAnswer(const CommandLineAnswer& answer, std::FILE* out, std::FILE* err) {
  // Cleared so that an error left by some earlier call is not reported as the reason for a failed
  // write.
  errno = 0;
  // fputs may only fill the stream's buffer, so a full disk or a closed pipe can show up first at
  // the flush. ferror also catches a failure the stream already carried.
  const bool written = std::fputs(answer.out.c_str(), out) >= 0 && std::fflush(out) == 0 && !std::ferror(out);
  // Kept before the next output call, which may change errno.
  const int writeError = errno;
  std::fputs(answer.err.c_str(), err);
  if (written) return answer.status;
  // A failed write outranks the answer's own status. errno can still be 0, for example when the
  // stream's error flag was set earlier, and then a general wording is used.
  std::fprintf(err, "balanzo: cannot write to standard output: %s\n",
               writeError != 0 ? std::strerror(writeError) : "write failed");
  return kAnswerNotWritten;
}

}  // namespace balanzo
