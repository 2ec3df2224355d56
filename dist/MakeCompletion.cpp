// Prints the bash completion of glyphweave-cli, made from the tool's table of options and the
// table of picture kinds, so that it offers every option and each option's own words.
#include <cctype>
#include <iostream>
#include <string>

#include "cli/OptionTable.h"
#include "picture/PictureKind.h"

namespace {

using gw::cli::Completion;
using gw::cli::OptionRow;

// "-o|--output": the option's names as a case pattern.
std::string Pattern(const OptionRow& option) {
  // A shortName of 0 means the option has no short form; the pattern is then the long name alone,
  // with no empty alternative before a bar. The dashes of the long name come from the table.
  std::string names = option.shortName ? std::string{'-', option.shortName, '|'} : "";
  return names + std::string(option.longName);
}

// Joins the option's words with single spaces, the form compgen -W splits again. The list is
// printed between single quotes in the script, so a word may hold neither a space nor a single
// quote.
std::string Words(const OptionRow& option) {
  std::string words;
  for (const gw::cli::OptionWord& word : option.words) words += (words.empty() ? "" : " ") + std::string(word.word);
  return words;
}

// "bmp|BMP|jpg|JPG|...": the extensions of the kinds the tool reads, in either letter case.
std::string Extensions() {
  std::string list;
  for (const gw::PictureKindInfo& info : gw::PictureKinds())
    for (std::string_view extension : info.extensions) {
      std::string upper(extension);
      // The cast matters: toupper is undefined for a negative char other than EOF.
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      list += (list.empty() ? "" : "|") + std::string(extension) + "|" + upper;
    }
  return list;
}

}  // namespace

// Writes the script in the order bash reads it: the set-up of cur and prev, one case arm for each
// option whose argument can be completed, one shared arm for free values, then the fallback to
// option names or picture files.
int main() {
  std::string ownValues, optionWords;
  // For --output=pi bash passes the words --output, = and pi, so prev starts as = and is moved
  // back to --output. Right after the = sign, cur is the sign itself and is emptied, so that every
  // candidate matches.
  std::cout << "# bash completion for glyphweave-cli: its options, their words, and picture files.\n"
               "# Made by the build from the tool's table of options (cli/OptionTable.cpp).\n"
               "_glyphweave_cli() {\n"
               "  local cur prev\n"
               "  cur=${COMP_WORDS[COMP_CWORD]}\n"
               "  prev=${COMP_WORDS[COMP_CWORD-1]}\n"
               "  # --option=value: the shell splits the word at '=', so the option is the word before it.\n"
               "  if [[ $cur == = && $prev == --* ]]; then\n"
               "    cur=\n"
               "  elif [[ $prev == = && $COMP_CWORD -ge 2 && ${COMP_WORDS[COMP_CWORD-2]} == --* ]]; then\n"
               "    prev=${COMP_WORDS[COMP_CWORD-2]}\n"
               "  fi\n"
               "  case $prev in\n";
  for (const OptionRow& option : gw::cli::Options()) {
    // Gathered before the test below, so that options without an argument are offered too.
    optionWords += (optionWords.empty() ? "" : " ") +
                   (option.shortName ? std::string{'-', option.shortName, ' '} : "") + std::string(option.longName);
    // No arm for a plain switch: the word after it completes as if the switch were not there.
    if (option.argument.empty()) continue;
    switch (option.completion) {
      case Completion::kOwnValue:
        ownValues += (ownValues.empty() ? "" : "|") + Pattern(option);
        // Goes on to the next option, past the line that closes an arm; these patterns share the
        // single arm printed after the loop.
        continue;
      case Completion::kFile:
        std::cout << "    " << Pattern(option) << ")\n"
                  << "      if declare -F _filedir >/dev/null; then _filedir; else COMPREPLY=($(compgen -f -- "
                     "\"$cur\")); fi\n";
        break;
      case Completion::kWords:
        std::cout << "    " << Pattern(option) << ")\n"
                  << "      COMPREPLY=($(compgen -W '" << Words(option) << "' -- \"$cur\"))\n";
        break;
      case Completion::kFontFamily:
        std::cout << "    " << Pattern(option) << ")\n"
                  << "      # The installed fixed-pitch families, each as one word for the shell.\n"
                     "      local IFS=$'\\n'\n"
                     "      COMPREPLY=($(compgen -W \"$(fc-list :spacing=mono family 2>/dev/null | cut -d, -f1 | sort "
                     "-u)\" -- \"$cur\"))\n"
                     "      COMPREPLY=(\"${COMPREPLY[@]// /\\\\ }\")\n";
        break;
    }
    std::cout << "      return ;;\n";
  }
  const std::string extensions = Extensions();
  // The shared arm returns with no candidates, and needs at least one pattern, as bash rejects an
  // empty one. In the fallback without _filedir, the ! in the -X filter drops files that do not
  // match; extglob is needed for @(...) and is put back to the user's setting afterwards.
  std::cout << "    " << ownValues << ")\n"
            << "      return ;;  # a value of the user's own\n"
               "  esac\n"
               "  if [[ $cur == -* ]]; then\n"
               "    COMPREPLY=($(compgen -W '"
            << optionWords << " -' -- \"$cur\"))\n"
            << "    return\n"
               "  fi\n"
               "  if declare -F _filedir >/dev/null; then\n"
               "    _filedir '@("
            << extensions << ")'\n"
            << "  else\n"
               "    local extglob\n"
               "    extglob=$(shopt -p extglob)\n"
               "    shopt -s extglob\n"
               "    COMPREPLY=($(compgen -f -X '!*.@("
            << extensions << ")' -- \"$cur\") $(compgen -d -- \"$cur\"))\n"
            << "    $extglob\n"
               "  fi\n"
               "}\n"
               "complete -F _glyphweave_cli glyphweave-cli\n";
  return std::cout.good() ? 0 : 1;
}
