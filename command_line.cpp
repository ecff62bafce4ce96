#include "command_line.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>
#include <variant>

#include "core/program_errors.h"
#include "core/version.h"
#include "live_command.h"
#include "numbers/number_text.h"
#include "settings/settings_file.h"
#include "setup/plan_json.h"
#include "setup/setup_plan.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

namespace {

constexpr std::string_view kUsage =
    "Usage: balanzo [--help | --version | --tools]\n"
    "       balanzo plan [--file PATH] --front PERCENT --right PERCENT --cross PERCENT\n"
    "                    --wheelbase LENGTH --track LENGTH [--total WEIGHT] [--per-turn WEIGHT]\n";

constexpr std::string_view kHelp =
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
    "             front axle, y right of the centreline) and the wedge\n"
    "    --file PATH         the settings file (default balanzo.ini)\n"
    "    --front PERCENT     the wanted front share\n"
    "    --right PERCENT     the wanted right share\n"
    "    --cross PERCENT     the wanted cross share (right front + left rear)\n"
    "    --wheelbase LENGTH  front axle to rear axle\n"
    "    --track LENGTH      between the wheels' centres, in the same unit\n"
    "    --total WEIGHT      the minimum total (default: the measured total)\n"
    "    --per-turn WEIGHT   the weight one turn of the jack bolt moves\n"
    "\n"
    "Run it without arguments in a terminal of at least 80 columns and 24 rows;\n"
    "see balanzo(1) for the keys.\n";

constexpr int kBadArguments = 2;
constexpr int kAnswerNotWritten = 1;
constexpr std::string_view kToolsOption = "--tools";
constexpr std::string_view kPlanCommand = "plan";

CommandLineAnswer refuse(std::string_view argument) {
  std::string err = "balanzo: unrecognised argument '";
  err.append(argument);
  err.append("'\n");
  err.append(kUsage);
  return {kBadArguments, {}, err};
}

CommandLineAnswer refusePlan(std::string_view message) {
  std::string err = "balanzo plan: ";
  err.append(message).append("\n").append(kUsage);
  return {kBadArguments, {}, err};
}

// --- balanzo plan -------------------------------------------------------------

// What the options of plan give: the targets and the car.
struct PlanInput {
  SetupTargets targets;
  CarGeometry car;
};

// An option of plan with a number, and where its value goes: `plain` for
// one that is needed, `optional` for one that may be left out.
struct NumberOption {
  std::string_view name;
  double* (*plain)(PlanInput&);
  std::optional<double>* (*optional)(PlanInput&);
};

constexpr auto kNone = nullptr;
constexpr NumberOption kNumberOptions[] = {
    {"--front", [](PlanInput& p) { return &p.targets.front; }, kNone},
    {"--right", [](PlanInput& p) { return &p.targets.right; }, kNone},
    {"--cross", [](PlanInput& p) { return &p.targets.cross; }, kNone},
    {"--wheelbase", [](PlanInput& p) { return &p.car.wheelbase; }, kNone},
    {"--track", [](PlanInput& p) { return &p.car.track; }, kNone},
    {"--total", kNone, [](PlanInput& p) { return &p.targets.minimumTotal; }},
    {"--per-turn", kNone, [](PlanInput& p) { return &p.car.weightPerTurn; }},
};
constexpr std::string_view kFileOption = "--file";

bool isPlanOption(std::string_view name) {
  if (name == kFileOption) return true;
  for (const NumberOption& option : kNumberOptions) {
    if (name == option.name) return true;
  }
  return false;
}

// The options and their values (as --name VALUE or --name=VALUE), or the
// message of the first that is wrong.
using PlanOptions = std::map<std::string, std::string, std::less<>>;

std::variant<PlanOptions, std::string> readPlanOptions(std::span<const char* const> arguments) {
  PlanOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    std::string_view value;
    const std::size_t equals = argument.find('=');
    const bool hasInlineValue = equals != std::string_view::npos;
    const std::string_view name = argument.substr(0, equals);
    if (!isPlanOption(name)) return "unrecognised argument '" + std::string(argument) + "'";
    if (hasInlineValue) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return std::string(name) + " needs a value";
    }
    if (!options.emplace(std::string(name), std::string(value)).second) {
      return std::string(name) + " is given twice";
    }
  }
  return options;
}

// A value in the program's number forms (as typed at a prompt), finite.
std::optional<double> numberOption(const PlanOptions& options, std::string_view name, std::string& problem) {
  const auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  const std::string& text = found->second;
  const ParsedNumber number = textToNumber(text, NumberKind::float32);
  if (text.find_first_not_of(" \t") == std::string::npos || number.error != NumberError::none ||
      number.next != text.size()) {
    problem = std::string(name) + " '" + text + "' is not a number";
    return std::nullopt;
  }
  return number.value;
}

// The targets and the car from the options, in the table's order, or the
// message of the first value that is wrong or missing.
std::variant<PlanInput, std::string> planInputOf(const PlanOptions& options) {
  PlanInput input;
  for (const NumberOption& option : kNumberOptions) {
    std::string problem;
    const auto value = numberOption(options, option.name, problem);
    if (!problem.empty()) return problem;
    if (option.optional != nullptr) {
      *option.optional(input) = value;
    } else if (value) {
      *option.plain(input) = *value;
    } else {
      return std::string(option.name) + " is needed";
    }
  }
  return input;
}

CommandLineAnswer answerPlan(std::span<const char* const> arguments, FileOps& files) {
  auto read = readPlanOptions(arguments);
  if (auto* problem = std::get_if<std::string>(&read)) return refusePlan(*problem);
  const PlanOptions& options = std::get<PlanOptions>(read);
  auto values = planInputOf(options);
  if (auto* problem = std::get_if<std::string>(&values)) return refusePlan(*problem);
  const PlanInput& input = std::get<PlanInput>(values);
  // A car that cannot be planned for is a bad value, whatever the file.
  if (auto refusal = carRefusal(input.car)) return refusePlan(refusal->message);

  const auto file = options.find(kFileOption);
  const SettingsFile settings(files, file != options.end() ? file->second : settingsFileName);
  WeightSheet sheet;
  // The loader's own messages and status, as at start-up.
  if (!settingsFileExists(settings)) return {kFailureStatus, {}, "Initialization file does not exist\n"};
  try {
    readSettingsFile(sheet, settings);
  } catch (const FatalError& failure) {
    return {failure.status(), {}, std::string(failure.what()) + "\n"};
  }
  const CornerSet measured = cornerSetOf(sheet.leftFront, sheet.rightFront, sheet.leftRear, sheet.rightRear);
  const auto plan = planSetup(measured, input.targets, input.car);
  if (auto* refusal = std::get_if<PlanRefusal>(&plan)) return refusePlan(refusal->message);
  return {0, planJson(std::get<SetupPlan>(plan), sheet.units) + "\n", {}};
}

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(std::span<const char* const> arguments, FileOps& files) {
  if (arguments.empty()) return std::nullopt;
  const std::string_view option = arguments[0];
  if (option == kPlanCommand) return answerPlan(arguments.subspan(1), files);
  if (option == "read") return answerRead(arguments.subspan(1), files, steadyClock(), hostSourceWait());
  if (arguments.size() > 1) {
    const bool alone = option == "--help" || option == "--version" || option == kToolsOption;
    return refuse(alone ? arguments[1] : option);
  }
  if (option == kToolsOption) return std::nullopt;
  if (option == "--help") return CommandLineAnswer{0, std::string(kUsage).append(kHelp), {}};
  if (option == "--version") return CommandLineAnswer{0, "balanzo " + std::string(kVersion) + "\n", {}};
  return refuse(option);
}

RunOptions runOptions(std::span<const char* const> arguments) {
  return {arguments.size() == 1 && std::string_view(arguments[0]) == kToolsOption};
}

int printCommandLineAnswer(const CommandLineAnswer& answer, std::FILE* out, std::FILE* err) {
  errno = 0;
  const bool written = std::fputs(answer.out.c_str(), out) >= 0 && std::fflush(out) == 0 && !std::ferror(out);
  const int writeError = errno;
  std::fputs(answer.err.c_str(), err);
  if (written) return answer.status;
  std::fprintf(err, "balanzo: cannot write to standard output: %s\n",
               writeError != 0 ? std::strerror(writeError) : "write failed");
  return kAnswerNotWritten;
}

}  // namespace balanzo
