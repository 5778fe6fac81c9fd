// Key, filter and condition texts: parsed once into a small tree, evaluated many times.
//
// Vocabulary: fields of the current record (by name, or `alias->field` for another work
// area), memory variables (`stdatobl`, or `M->name`), literals ("text", 'text', [text], numbers,
// .T. .F.), + - * / %, comparisons = == <> # != < > <= >= and $ (contained in), .AND. .OR.
// .NOT. and !, parentheses, the built-in functions listed in expression.cpp and functions
// the application registers (RNDFREQ, MODE2FONE).
//
// Text comparison follows the system's rule: trailing blanks are ignored, everything else is
// exact ("SSB " = "SSB" is true, "KH6" = "K" is false, and so is "K" = "KH6"); ordering
// compares as if the shorter text were padded with blanks. A name that is a field of the
// record in hand is that field; otherwise it is a memory variable.
//
// Faults: a text that does not parse, or operands of the wrong type, raise ExpressionFault;
// an unknown function raises UndefinedFault when compiled, an unknown variable or alias when
// evaluated.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/date.h"
#include "store/dbf_table.h"
#include "store/value.h"

namespace talvo::store {

// Memory variables as expressions see them. Names arrive in upper case.
class VariableSource {
 public:
  virtual ~VariableSource() = default;
  virtual const Value* lookup(std::string_view upperName) const = 0;
};

// One record as expressions read it. At end of table `data` is the table's blank record.
struct RecordRef {
  const DbfTable* table = nullptr;
  const char* data = nullptr;
  std::uint32_t recno = 0;
};

// The current record of another work area, by alias (upper case); nullopt when no open
// area has that alias.
class AreaResolver {
 public:
  virtual ~AreaResolver() = default;
  virtual std::optional<RecordRef> record(std::string_view upperAlias) const = 0;
};

// Everything an evaluation may consult besides the record itself.
struct EvalServices {
  const VariableSource* variables = nullptr;
  const AreaResolver* areas = nullptr;
  DateFormat dateFormat;
  std::function<Date()> today;  // DATE(); the host's date when empty
};

// Functions of the application, callable from expressions with a fixed range of arguments.
class FunctionRegistry {
 public:
  using Function = std::function<Value(std::span<const Value> args)>;
  struct Entry {
    std::string name;
    int minArgs = 0;
    int maxArgs = 0;
    Function function;
  };
  void add(std::string name, int minArgs, int maxArgs, Function function);
  const Entry* find(std::string_view upperName) const;

 private:
  std::unordered_map<std::string, Entry> entries_;
};

class Expression {
 public:
  struct Node;

  Expression() = default;  // the empty expression: evaluates to .T.
  // Throws ExpressionFault or UndefinedFault (unknown function). The registry must outlive
  // the expression.
  static Expression compile(std::string_view text, const FunctionRegistry* functions = nullptr);

  bool empty() const { return !root_; }
  const std::string& text() const { return text_; }

  Value evaluate(const RecordRef& record, const EvalServices& services) const;
  // A condition: must give a logical value (ExpressionFault otherwise). Empty is true.
  bool test(const RecordRef& record, const EvalServices& services) const;

 private:
  std::string text_;
  std::shared_ptr<const Node> root_;
};

// STR(number, width, decimals) as dBASE gives it: rounded, right-aligned, asterisks when it
// does not fit.
std::string strFunction(double number, int width = 10, int decimals = 0);
// VAL(text): the number at the start of the text (after blanks); 0 when there is none.
double valFunction(std::string_view text);

}  // namespace talvo::store
