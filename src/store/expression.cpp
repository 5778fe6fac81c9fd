/*
 * Compiles the text of an expression into a tree of nodes once, then evaluates that tree against a
 * record as often as needed. Parser reads one token ahead (advance) and builds nodes by
 * precedence, from .OR. down through .AND., .NOT., relations, sums, products, and unary minus with
 * power, to literals, names and calls. Built-in functions are found in kBuiltins while parsing,
 * and any other function name in the FunctionRegistry. Each evaluation passes a Ctx with the
 * record, the services and the source text, so a type error becomes an ExpressionFault naming the
 * whole expression and an unknown name becomes an UndefinedFault. Blank text compiles to no tree,
 * and it evaluates and tests as true.
 */
#include "store/expression.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "store/faults.h"

namespace talvo::store {

// The name is stored upper case, both as the key and in the entry, because the parser upper-cases
// identifiers before looking them up. Adding a name that is already present replaces the earlier
// entry.
void FunctionRegistry::add(std::string name, int minArgs, int maxArgs, Function function) {
  name = upperCase(name);
  Entry entry{name, minArgs, maxArgs, std::move(function)};
  entries_[name] = std::move(entry);
}

// Takes a name that is already upper case (as Parser passes it) and gives nullptr when no function
// of that name was added.
const FunctionRegistry::Entry* FunctionRegistry::find(std::string_view upperName) const {
  auto it = entries_.find(std::string(upperName));
  return it == entries_.end() ? nullptr : &it->second;
}

// Width is raised to at least 1 and decimals to at least 0 before formatting. A number that does
// not fit gives a row of asterisks as wide as the field, so STR(12345,3) is "***".
std::string strFunction(double number, int width, int decimals) {
  if (width < 1) width = 1;
  if (decimals < 0) decimals = 0;
  auto text = formatNumber(number, width, decimals);
  return text ? *text : std::string(static_cast<std::size_t>(width), '*');
}

// Reads an optional sign, digits, and an optional point with more digits after leading blanks, and
// stops at the first other character. So "  -12.5kg" gives -12.5, and "abc" gives 0.
double valFunction(std::string_view text) {
  text = trimLeft(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::size_t start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  std::string_view digits = text.substr(start, i - start);
  // Nothing numeric, or a lone point, gives 0 rather than handing from_chars nothing to parse. If
  // from_chars rejects the digits, v keeps its 0.
  if (digits.empty() || digits == ".") return 0.0;
  double v = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  return negative ? -v : v;
}

namespace {

// Spells a value's type for fault messages.
const char* typeName(const Value& v) {
  switch (v.type()) {
    case ValueType::Character: return "character";
    case ValueType::Numeric: return "numeric";
    case ValueType::Date: return "date";
    case ValueType::Logical: return "logical";
  }
  return "?";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Nodes

struct Ctx {
  // The members refer to the caller's record, services and text. A Ctx is built for one evaluate()
  // call and must not outlive it.
  const RecordRef& record;
  const EvalServices& services;
  const std::string& text;
  // Every evaluation fault carries the full expression text, not just the failing part.
  [[noreturn]] void fail(const std::string& what) const { throw ExpressionFault(text, what); }
};

struct Expression::Node {
  virtual ~Node() = default;
  virtual Value eval(const Ctx& ctx) const = 0;
};

namespace {

using NodePtr = std::unique_ptr<Expression::Node>;

// Returns a copy of the parsed value on each evaluation, so a node that changes its operand cannot
// alter the literal.
struct Literal : Expression::Node {
  Value value;
  explicit Literal(Value v) : value(std::move(v)) {}
  Value eval(const Ctx&) const override { return value; }
};

// Remembers where a field sits in tables of one layout.
struct FieldSlot {
  std::string name;  // upper case
  // Mutable so that a const eval can cache the lookup. An expression compiled once can run against
  // tables of different layouts, and the field is looked up again only when the layoutId changes.
  mutable std::uint64_t layout = 0;
  // -1 is cached as well, so a name that is no field of this layout skips fieldIndex() on every
  // later record and goes straight to the variables.
  mutable int index = -2;  // -2 unknown, -1 not a field of that layout
  int resolve(const DbfTable& table) const {
    if (index == -2 || layout != table.layoutId()) {
      layout = table.layoutId();
      index = table.fieldIndex(name);
    }
    return index;
  }
};

Value readVariable(const Ctx& ctx, const std::string& name) {
  // A services object without a variable table is treated like a missing variable.
  const Value* v = ctx.services.variables ? ctx.services.variables->lookup(name) : nullptr;
  if (!v) throw UndefinedFault(name, "variable not found:");
  return *v;
}

// A field of the current record hides a memory variable of the same name. Variables are consulted
// only when there is no table or the table lacks the field.
struct NameRef : Expression::Node {  // a field of the record in hand, else a memory variable
  FieldSlot slot;
  explicit NameRef(std::string n) { slot.name = std::move(n); }
  Value eval(const Ctx& ctx) const override {
    if (ctx.record.table) {
      int i = slot.resolve(*ctx.record.table);
      if (i >= 0) return ctx.record.table->value(ctx.record.data, i);
    }
    return readVariable(ctx, slot.name);
  }
};

// Built for M->name: it reads only variables, even where a field of that name exists.
struct MemVarRef : Expression::Node {
  std::string name;
  explicit MemVarRef(std::string n) : name(std::move(n)) {}
  Value eval(const Ctx& ctx) const override { return readVariable(ctx, name); }
};

struct AliasRef : Expression::Node {
  std::string alias;
  FieldSlot slot;
  AliasRef(std::string a, std::string f) : alias(std::move(a)) { slot.name = std::move(f); }
  Value eval(const Ctx& ctx) const override {
    // The alias is looked up in the work areas on every evaluation, so the other area's current
    // record is read. Only the field position is cached.
    std::optional<RecordRef> other = ctx.services.areas ? ctx.services.areas->record(alias) : std::nullopt;
    if (!other || !other->table) throw UndefinedFault(alias, "alias not found:");
    int i = slot.resolve(*other->table);
    if (i < 0) throw UndefinedFault(alias + "->" + slot.name, "variable not found:");
    return other->table->value(other->data, i);
  }
};

enum class Op { Add, Sub, Mul, Div, Mod, Pow, Eq, Ne, Lt, Gt, Le, Ge, Contains, And, Or };

struct Unary : Expression::Node {
  // True for .NOT. and "!", false for unary minus.
  bool isNot;
  NodePtr child;
  Unary(bool n, NodePtr c) : isNot(n), child(std::move(c)) {}
  Value eval(const Ctx& ctx) const override {
    Value v = child->eval(ctx);
    if (isNot) {
      if (!v.isLogical()) ctx.fail(std::string(".NOT. needs a logical operand, not ") + typeName(v));
      return Value(!v.logical());
    }
    if (!v.isNumber()) ctx.fail(std::string("unary minus needs a number, not ") + typeName(v));
    return Value(-v.number());
  }
};

struct Binary : Expression::Node {
  Op op;
  NodePtr left, right;
  Binary(Op o, NodePtr l, NodePtr r) : op(o), left(std::move(l)), right(std::move(r)) {}

  [[noreturn]] void mismatch(const Ctx& ctx, const Value& a, const Value& b, const char* what) const {
    ctx.fail(std::string("data type mismatch: ") + typeName(a) + " " + what + " " + typeName(b));
  }

  Value eval(const Ctx& ctx) const override {
    // .AND. and .OR. short-circuit: when the left operand decides, the right one is not evaluated,
    // so a type error in it goes unreported. The left operand must still be logical.
    if (op == Op::And || op == Op::Or) {
      Value a = left->eval(ctx);
      if (!a.isLogical()) ctx.fail(std::string("logical operator needs logical operands, not ") + typeName(a));
      if (op == Op::And && !a.logical()) return Value(false);
      if (op == Op::Or && a.logical()) return Value(true);
      Value b = right->eval(ctx);
      if (!b.isLogical()) ctx.fail(std::string("logical operator needs logical operands, not ") + typeName(b));
      return Value(b.logical());
    }
    Value a = left->eval(ctx);
    Value b = right->eval(ctx);
    switch (op) {
      case Op::Add:
        if (a.isText() && b.isText()) {
          // a is a local copy, so its text can be extended in place and returned without building
          // a new value.
          a.text() += b.text();
          return a;
        }
        if (a.isNumber() && b.isNumber()) return Value(a.number() + b.number());
        // The day count is truncated toward zero by the cast, so a date + 2.9 adds 2 days.
        if (a.isDate() && b.isNumber()) return Value(a.date().plusDays(static_cast<long>(b.number())));
        if (a.isNumber() && b.isDate()) return Value(b.date().plusDays(static_cast<long>(a.number())));
        // mismatch() does not return, so control never falls into the Sub case.
        mismatch(ctx, a, b, "+");
      case Op::Sub:
        if (a.isText() && b.isText()) {
          // dBASE moves the trailing blanks of the left text behind the right one
          std::string_view left = trimRight(a.text());
          // Example: "AB  " - "CD" gives "ABCD" padded back to the combined length of 6, that is
          // "ABCD  ".
          std::string out(left);
          out += b.text();
          out.resize(a.text().size() + b.text().size(), ' ');
          return Value(std::move(out));
        }
        if (a.isNumber() && b.isNumber()) return Value(a.number() - b.number());
        // Subtracting one date from another gives the number of days between them as a number.
        if (a.isDate() && b.isDate()) return Value(static_cast<double>(a.date().julian() - b.date().julian()));
        if (a.isDate() && b.isNumber()) return Value(a.date().plusDays(-static_cast<long>(b.number())));
        mismatch(ctx, a, b, "-");
      case Op::Mul:
      case Op::Div:
      case Op::Mod:
      case Op::Pow: {
        if (!a.isNumber() || !b.isNumber()) mismatch(ctx, a, b, "arithmetic with");
        double x = a.number(), y = b.number();
        if (op == Op::Mul) return Value(x * y);
        if (op == Op::Pow) return Value(std::pow(x, y));
        // Zero is checked only after Mul and Pow have returned, so 0*0 and 0^0 pass and only / and
        // % fault.
        if (y == 0) ctx.fail("division by zero");
        if (op == Op::Div) return Value(x / y);
        // fmod keeps the sign of the left operand: -7 % 3 is -1.
        return Value(std::fmod(x, y));
      }
      case Op::Contains:
        if (!a.isText() || !b.isText()) mismatch(ctx, a, b, "$");
        // The left text is looked for inside the right one: "B" $ "ABC" is true. Empty left text
        // is found in any text.
        return Value(b.text().find(a.text()) != std::string::npos);
      default:
        break;
    }
    // Only the relational operators reach this point. Text, numbers and dates compare with any
    // relation, while logical values allow only = and <>.
    int cmp;
    if (a.isText() && b.isText()) {
      cmp = compareText(a.text(), b.text());
    } else if (a.isNumber() && b.isNumber()) {
      cmp = a.number() < b.number() ? -1 : (a.number() > b.number() ? 1 : 0);
    } else if (a.isDate() && b.isDate()) {
      cmp = a.date() < b.date() ? -1 : (a.date() > b.date() ? 1 : 0);
    } else if (a.isLogical() && b.isLogical() && (op == Op::Eq || op == Op::Ne)) {
      cmp = a.logical() == b.logical() ? 0 : 1;
    } else {
      mismatch(ctx, a, b, "compared with");
    }
    switch (op) {
      case Op::Eq: return Value(cmp == 0);
      case Op::Ne: return Value(cmp != 0);
      case Op::Lt: return Value(cmp < 0);
      case Op::Gt: return Value(cmp > 0);
      case Op::Le: return Value(cmp <= 0);
      case Op::Ge: return Value(cmp >= 0);
      // Every operator other than the six relations has already returned or thrown above.
      default: ctx.fail("bad operator");
    }
  }
};

enum class Fn {
  Str, StrZero, Dtos, Dtoc, Ctod, Left, Right, Substr, Trim, Ltrim, Alltrim, Val, Int, Iif, Upper, Lower,
  Space, Len, Empty, Deleted, Recno, Year, Month, Day, Date, At, Round, Abs, Max, Min, Chr, Asc, Replicate,
  LastRec
};

struct Builtin {
  const char* name;
  Fn fn;
  int minArgs, maxArgs;
};

// Several names share one Fn: RTRIM with TRIM, IF with IIF, RECCOUNT with LASTREC. parseCall
// checks the argument counts against minArgs and maxArgs, so eval reads arguments up to maxArgs
// without checking their presence.
constexpr Builtin kBuiltins[] = {
    {"STR", Fn::Str, 1, 3},        {"STRZERO", Fn::StrZero, 1, 3}, {"DTOS", Fn::Dtos, 1, 1},
    {"DTOC", Fn::Dtoc, 1, 1},      {"CTOD", Fn::Ctod, 1, 1},       {"LEFT", Fn::Left, 2, 2},
    {"RIGHT", Fn::Right, 2, 2},    {"SUBSTR", Fn::Substr, 2, 3},   {"TRIM", Fn::Trim, 1, 1},
    {"RTRIM", Fn::Trim, 1, 1},     {"LTRIM", Fn::Ltrim, 1, 1},     {"ALLTRIM", Fn::Alltrim, 1, 1},
    {"VAL", Fn::Val, 1, 1},        {"INT", Fn::Int, 1, 1},         {"IIF", Fn::Iif, 3, 3},
    {"IF", Fn::Iif, 3, 3},         {"UPPER", Fn::Upper, 1, 1},     {"LOWER", Fn::Lower, 1, 1},
    {"SPACE", Fn::Space, 1, 1},    {"LEN", Fn::Len, 1, 1},         {"EMPTY", Fn::Empty, 1, 1},
    {"DELETED", Fn::Deleted, 0, 0}, {"RECNO", Fn::Recno, 0, 0},    {"YEAR", Fn::Year, 1, 1},
    {"MONTH", Fn::Month, 1, 1},    {"DAY", Fn::Day, 1, 1},         {"DATE", Fn::Date, 0, 0},
    {"AT", Fn::At, 2, 2},          {"ROUND", Fn::Round, 2, 2},     {"ABS", Fn::Abs, 1, 1},
    {"MAX", Fn::Max, 2, 2},        {"MIN", Fn::Min, 2, 2},         {"CHR", Fn::Chr, 1, 1},
    {"ASC", Fn::Asc, 1, 1},        {"REPLICATE", Fn::Replicate, 2, 2}, {"LASTREC", Fn::LastRec, 0, 0},
    {"RECCOUNT", Fn::LastRec, 0, 0},
};

struct Call : Expression::Node {
  // Refers into kBuiltins, which has static storage, so the reference stays valid for the node's
  // lifetime.
  const Builtin& builtin;
  std::vector<NodePtr> args;
  Call(const Builtin& b, std::vector<NodePtr> a) : builtin(b), args(std::move(a)) {}

  [[noreturn]] void badArg(const Ctx& ctx, int i, const Value& v) const {
    ctx.fail(std::string(builtin.name) + "() argument " + std::to_string(i + 1) + " has the wrong type (" +
             typeName(v) + ")");
  }
  // Each *Arg helper evaluates its argument anew, so each case fetches an argument only once.
  std::string textArg(const Ctx& ctx, int i) const {
    Value v = args[static_cast<std::size_t>(i)]->eval(ctx);
    if (!v.isText()) badArg(ctx, i, v);
    return std::move(v.text());
  }
  double numberArg(const Ctx& ctx, int i) const {
    Value v = args[static_cast<std::size_t>(i)]->eval(ctx);
    if (!v.isNumber()) badArg(ctx, i, v);
    return v.number();
  }
  // Clamping to ±1e6 keeps the conversion to int within range for huge numbers. The cast then
  // truncates toward zero, so 2.7 becomes 2.
  int intArg(const Ctx& ctx, int i) const {
    double d = numberArg(ctx, i);
    if (d > 1e6) d = 1e6;
    if (d < -1e6) d = -1e6;
    return static_cast<int>(d);
  }
  Date dateArg(const Ctx& ctx, int i) const {
    Value v = args[static_cast<std::size_t>(i)]->eval(ctx);
    if (!v.isDate()) badArg(ctx, i, v);
    return v.date();
  }

  Value eval(const Ctx& ctx) const override {
    const int n = static_cast<int>(args.size());
    switch (builtin.fn) {
      case Fn::Str:
      case Fn::StrZero: {
        double x = numberArg(ctx, 0);
        // Without a width the result is 10 wide, so STR(5) is nine blanks and then "5".
        int width = n > 1 ? intArg(ctx, 1) : 10;
        int decimals = n > 2 ? intArg(ctx, 2) : 0;
        if (width < 1 || width > 255 || decimals < 0 || decimals > 15)
          ctx.fail(std::string(builtin.name) + "() width or decimals out of range");
        std::string s = strFunction(x, width, decimals);
        // Example STRZERO(-5,4): STR gives "  -5". Blanks and the minus become zeros, giving
        // "0005", and the sign is put back first, giving "-005". An overflow row of asterisks is
        // left as it is.
        if (builtin.fn == Fn::StrZero && s[0] != '*') {
          bool negative = s.find('-') != std::string::npos;
          for (char& c : s)
            if (c == ' ' || c == '-') c = '0';
          if (negative) s[0] = '-';
        }
        return Value(std::move(s));
      }
      case Fn::Dtos: return Value(dateArg(ctx, 0).dtos());
      case Fn::Dtoc: return Value(formatDate(dateArg(ctx, 0), ctx.services.dateFormat));
      case Fn::Ctod: {
        // Text that cannot be read as a date in the current format gives an empty date, not a
        // fault.
        auto d = parseDate(textArg(ctx, 0), ctx.services.dateFormat);
        return Value(d ? *d : Date());
      }
      case Fn::Left: {
        std::string s = textArg(ctx, 0);
        int k = intArg(ctx, 1);
        // substr clamps the count, so LEFT("AB",5) is "AB".
        return Value(k <= 0 ? std::string() : s.substr(0, static_cast<std::size_t>(k)));
      }
      case Fn::Right: {
        std::string s = textArg(ctx, 0);
        int k = intArg(ctx, 1);
        if (k <= 0) return Value(std::string());
        // RIGHT("ABC",5) takes all 3 characters.
        std::size_t take = std::min(s.size(), static_cast<std::size_t>(k));
        return Value(s.substr(s.size() - take));
      }
      case Fn::Substr: {
        std::string s = textArg(ctx, 0);
        int start = intArg(ctx, 1);
        // A start below 1 counts as 1, a start past the end gives empty text, and without a length
        // the rest of the text is taken: SUBSTR("HELLO",2,3) is "ELL".
        if (start < 1) start = 1;
        if (static_cast<std::size_t>(start) > s.size()) return Value(std::string());
        std::size_t length = std::string::npos;
        if (n > 2) {
          int k = intArg(ctx, 2);
          if (k <= 0) return Value(std::string());
          length = static_cast<std::size_t>(k);
        }
        return Value(s.substr(static_cast<std::size_t>(start - 1), length));
      }
      case Fn::Trim: return Value(std::string(trimRight(textArg(ctx, 0))));
      case Fn::Ltrim: return Value(std::string(trimLeft(textArg(ctx, 0))));
      case Fn::Alltrim: return Value(std::string(trim(textArg(ctx, 0))));
      case Fn::Val: return Value(valFunction(textArg(ctx, 0)));
      // Truncates toward zero: INT(-2.7) is -2.
      case Fn::Int: return Value(std::trunc(numberArg(ctx, 0)));
      case Fn::Iif: {
        Value c = args[0]->eval(ctx);
        if (!c.isLogical()) badArg(ctx, 0, c);
        // Only the chosen branch is evaluated, so the branches may differ in type and an error in
        // the other branch is not reported.
        return args[c.logical() ? 1 : 2]->eval(ctx);
      }
      case Fn::Upper:
      case Fn::Lower: {
        std::string s = textArg(ctx, 0);
        for (char& c : s)
          c = static_cast<char>(builtin.fn == Fn::Upper ? std::toupper(static_cast<unsigned char>(c))
                                                        : std::tolower(static_cast<unsigned char>(c)));
        return Value(std::move(s));
      }
      case Fn::Space: {
        int k = intArg(ctx, 0);
        if (k < 0 || k > 65535) ctx.fail("SPACE() length out of range");
        return Value(std::string(static_cast<std::size_t>(k), ' '));
      }
      case Fn::Len: return Value(static_cast<double>(textArg(ctx, 0).size()));
      case Fn::Empty: return Value(isEmpty(args[0]->eval(ctx)));
      // With no record data in hand, DELETED() is false.
      case Fn::Deleted: return Value(ctx.record.data != nullptr && DbfTable::isDeleted(ctx.record.data));
      case Fn::Recno: return Value(static_cast<double>(ctx.record.recno));
      case Fn::LastRec: return Value(ctx.record.table ? static_cast<double>(ctx.record.table->recordCount()) : 0.0);
      case Fn::Year:
      case Fn::Month:
      case Fn::Day: {
        Date d = dateArg(ctx, 0);
        // An empty date gives 0 for YEAR(), MONTH() and DAY() alike.
        if (d.empty()) return Value(0.0);
        int part = builtin.fn == Fn::Year ? d.year() : builtin.fn == Fn::Month ? d.month() : d.day();
        return Value(static_cast<double>(part));
      }
      // The services may supply today's date, so a fixed date can replace the host clock.
      case Fn::Date: return Value(ctx.services.today ? ctx.services.today() : hostToday());
      case Fn::At: {
        std::string needle = textArg(ctx, 0), hay = textArg(ctx, 1);
        // Positions count from 1, so AT("C","ABC") is 3. Not found, or an empty needle, gives 0.
        if (needle.empty()) return Value(0.0);
        std::size_t pos = hay.find(needle);
        return Value(pos == std::string::npos ? 0.0 : static_cast<double>(pos + 1));
      }
      case Fn::Round: return Value(roundHalfAway(numberArg(ctx, 0), intArg(ctx, 1)));
      case Fn::Abs: return Value(std::fabs(numberArg(ctx, 0)));
      case Fn::Max:
      case Fn::Min: {
        // Both arguments must be numbers or both dates, and a mismatch is reported against
        // argument 2. On equal values less is false, so MAX returns the first argument and MIN the
        // second.
        Value a = args[0]->eval(ctx), b = args[1]->eval(ctx);
        bool less;
        if (a.isNumber() && b.isNumber())
          less = a.number() < b.number();
        else if (a.isDate() && b.isDate())
          less = a.date() < b.date();
        else
          badArg(ctx, 1, b);
        return builtin.fn == Fn::Max ? (less ? b : a) : (less ? a : b);
      }
      case Fn::Chr: {
        int k = intArg(ctx, 0);
        // Only the low 8 bits are kept, so CHR(321) equals CHR(65).
        return Value(std::string(1, static_cast<char>(k & 0xFF)));
      }
      case Fn::Asc: {
        std::string s = textArg(ctx, 0);
        // The first byte is read as unsigned, giving 0..255. Empty text gives 0.
        return Value(s.empty() ? 0.0 : static_cast<double>(static_cast<unsigned char>(s[0])));
      }
      case Fn::Replicate: {
        std::string s = textArg(ctx, 0);
        int k = intArg(ctx, 1);
        if (k <= 0) return Value(std::string());
        // The length is checked before building, so an oversized result is refused without being
        // allocated.
        if (s.size() * static_cast<std::size_t>(k) > 65535) ctx.fail("REPLICATE() result too long");
        std::string out;
        for (int i = 0; i < k; ++i) out += s;
        return Value(std::move(out));
      }
    }
    // Each Fn has a case that returns or throws, so this line is reached only by an Fn value that
    // has no case.
    ctx.fail("unknown function");
  }
};

struct AppCall : Expression::Node {
  const FunctionRegistry::Entry& entry;
  std::vector<NodePtr> args;
  AppCall(const FunctionRegistry::Entry& e, std::vector<NodePtr> a) : entry(e), args(std::move(a)) {}
  Value eval(const Ctx& ctx) const override {
    // parseCall refuses more than 8 arguments for registry functions, so n equals args.size() and
    // the fixed array holds them all.
    Value values[8];
    std::size_t n = std::min<std::size_t>(args.size(), 8);
    for (std::size_t i = 0; i < n; ++i) values[i] = args[i]->eval(ctx);
    try {
      return entry.function(std::span<const Value>(values, n));
    } catch (const StoreFault&) {
      throw;
    } catch (const std::exception& e) {
      ctx.fail(entry.name + "(): " + e.what());
    }
  }
};

// ---------------------------------------------------------------------------------------
// Parser

enum class Tok { End, Number, String, Ident, True, False, LParen, RParen, Comma, Arrow, Op, And, Or, Not };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier (upper case), string contents, operator spelling
  double number = 0;
  // Offset of the token in the text. fail() reports it counting from 1.
  std::size_t at = 0;
};

class Parser {
 public:
  // The first token is read here, so tok_ always holds the next unconsumed token. text_ is a view,
  // so the text must outlive the parser; compile passes its own copy.
  Parser(std::string_view text, const FunctionRegistry* functions) : text_(text), functions_(functions) {
    advance();
  }

  NodePtr parseAll() {
    if (tok_.kind == Tok::End) fail("empty expression");
    NodePtr n = parseOr();
    // The whole text must be consumed; anything left after a complete expression is reported at
    // its position.
    if (tok_.kind != Tok::End) fail("unexpected \"" + tok_.text + "\"");
    return n;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw ExpressionFault(std::string(text_), what + " at position " + std::to_string(tok_.at + 1));
  }

  // The order of checks matters: dotted words come before numbers, so ".T." is a logical but ".5"
  // a number; "->" comes before "-"; two-character operators come before single ones.
  void advance() {
    std::size_t& i = pos_;
    while (i < text_.size() && std::isspace(static_cast<unsigned char>(text_[i]))) ++i;
    tok_ = Token{};
    tok_.at = i;
    if (i >= text_.size()) return;
    char c = text_[i];
    auto startsWithWord = [&](const char* word) {
      std::size_t n = std::strlen(word);
      if (i + n > text_.size()) return false;
      for (std::size_t k = 0; k < n; ++k)
        if (std::toupper(static_cast<unsigned char>(text_[i + k])) != word[k]) return false;
      return true;
    };
    if (c == '.') {
      struct Dotted {
        const char* word;
        Tok kind;
      };
      static constexpr Dotted kDotted[] = {{".AND.", Tok::And}, {".OR.", Tok::Or},     {".NOT.", Tok::Not},
                                           {".T.", Tok::True},   {".F.", Tok::False},  {".Y.", Tok::True},
                                           {".N.", Tok::False}};
      for (const Dotted& d : kDotted)
        if (startsWithWord(d.word)) {
          tok_.kind = d.kind;
          tok_.text = d.word;
          i += std::strlen(d.word);
          return;
        }
      // A point that starts no dotted word must begin a number, or the text is refused here.
      if (!(i + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i + 1]))))
        fail("unexpected \".\"");
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      std::size_t start = i;
      while (i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i]))) ++i;
      // A point followed by a letter is not part of the number, so "1.AND.X" reads as 1, then
      // .AND., then X.
      if (i < text_.size() && text_[i] == '.' &&
          !(i + 1 < text_.size() && std::isalpha(static_cast<unsigned char>(text_[i + 1])))) {
        ++i;
        while (i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i]))) ++i;
      }
      tok_.kind = Tok::Number;
      tok_.text = std::string(text_.substr(start, i - start));
      std::from_chars(tok_.text.data(), tok_.text.data() + tok_.text.size(), tok_.number);
      return;
    }
    // Text runs to the first closing delimiter, with no escapes. Brackets do not nest, so a
    // closing bracket cannot appear inside bracketed text.
    if (c == '"' || c == '\'' || c == '[') {
      char close = c == '[' ? ']' : c;
      std::size_t end = text_.find(close, i + 1);
      if (end == std::string_view::npos) fail("unterminated text literal");
      tok_.kind = Tok::String;
      tok_.text = std::string(text_.substr(i + 1, end - i - 1));
      i = end + 1;
      return;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t start = i;
      while (i < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[i])) || text_[i] == '_')) ++i;
      tok_.kind = Tok::Ident;
      // Upper-casing makes field, variable, alias and function names match regardless of case.
      tok_.text = upperCase(text_.substr(start, i - start));
      return;
    }
    // Near the end of the text substr yields a single character, which matches no two-character
    // operator.
    auto two = [&](const char* op) { return text_.substr(i, 2) == op; };
    if (two("->")) {
      tok_.kind = Tok::Arrow;
      tok_.text = "->";
      i += 2;
      return;
    }
    for (const char* op : {"==", "<>", "!=", "<=", ">=", "**"})
      if (two(op)) {
        tok_.kind = Tok::Op;
        tok_.text = op;
        i += 2;
        return;
      }
    switch (c) {
      case '(': tok_.kind = Tok::LParen; break;
      case ')': tok_.kind = Tok::RParen; break;
      case ',': tok_.kind = Tok::Comma; break;
      // A lone "!" is .NOT. Before that, "!=" has already been taken as not-equal.
      case '!': tok_.kind = Tok::Not; break;
      case '+': case '-': case '*': case '/': case '%': case '^': case '=': case '<': case '>': case '#':
      case '$':
        tok_.kind = Tok::Op;
        break;
      default:
        fail(std::string("unexpected character \"") + c + "\"");
    }
    tok_.text = std::string(1, c);
    ++i;
  }

  bool isOp(const char* op) const { return tok_.kind == Tok::Op && tok_.text == op; }

  // The precedence ladder runs from the loosest level to the tightest. Each loop folds to the
  // left, so 10-3-2 is (10-3)-2, giving 5.
  NodePtr parseOr() {
    NodePtr n = parseAnd();
    while (tok_.kind == Tok::Or) {
      advance();
      n = std::make_unique<Binary>(Op::Or, std::move(n), parseAnd());
    }
    return n;
  }
  NodePtr parseAnd() {
    NodePtr n = parseNot();
    while (tok_.kind == Tok::And) {
      advance();
      n = std::make_unique<Binary>(Op::And, std::move(n), parseNot());
    }
    return n;
  }
  // .NOT. binds more loosely than a relation, so .NOT. A = B means .NOT. (A = B).
  NodePtr parseNot() {
    if (tok_.kind == Tok::Not) {
      advance();
      return std::make_unique<Unary>(true, parseNot());
    }
    return parseRelation();
  }
  NodePtr parseRelation() {
    NodePtr n = parseSum();
    for (;;) {
      Op op;
      // "=" and "==" both become Eq, and "<>", "#" and "!=" all become Ne. Relations also fold
      // left, so A = B = C compares the result of A = B with C.
      if (isOp("=") || isOp("=="))
        op = Op::Eq;
      else if (isOp("<>") || isOp("#") || isOp("!="))
        op = Op::Ne;
      else if (isOp("<"))
        op = Op::Lt;
      else if (isOp(">"))
        op = Op::Gt;
      else if (isOp("<="))
        op = Op::Le;
      else if (isOp(">="))
        op = Op::Ge;
      else if (isOp("$"))
        op = Op::Contains;
      else
        return n;
      advance();
      n = std::make_unique<Binary>(op, std::move(n), parseSum());
    }
  }
  NodePtr parseSum() {
    NodePtr n = parseProduct();
    while (isOp("+") || isOp("-")) {
      Op op = tok_.text == "+" ? Op::Add : Op::Sub;
      advance();
      n = std::make_unique<Binary>(op, std::move(n), parseProduct());
    }
    return n;
  }
  NodePtr parseProduct() {
    NodePtr n = parseUnary();
    while (isOp("*") || isOp("/") || isOp("%")) {
      Op op = tok_.text == "*" ? Op::Mul : tok_.text == "/" ? Op::Div : Op::Mod;
      advance();
      n = std::make_unique<Binary>(op, std::move(n), parseUnary());
    }
    return n;
  }
  // Unary minus binds more loosely than power, so -2^2 is -(2^2), which is -4. The power's right
  // operand is parsed here again, so 2^3^2 is 2^(3^2), which is 512.
  NodePtr parseUnary() {
    if (isOp("-")) {
      advance();
      return std::make_unique<Unary>(false, parseUnary());
    }
    if (isOp("+")) {
      advance();
      // Unary plus adds no node; its operand is returned as it stands.
      return parseUnary();
    }
    NodePtr n = parsePrimary();
    if (isOp("^") || isOp("**")) {
      advance();
      n = std::make_unique<Binary>(Op::Pow, std::move(n), parseUnary());
    }
    return n;
  }
  NodePtr parsePrimary() {
    switch (tok_.kind) {
      case Tok::Number: {
        double v = tok_.number;
        advance();
        return std::make_unique<Literal>(Value(v));
      }
      case Tok::String: {
        std::string s = tok_.text;
        advance();
        return std::make_unique<Literal>(Value(std::move(s)));
      }
      case Tok::True:
      case Tok::False: {
        bool b = tok_.kind == Tok::True;
        advance();
        return std::make_unique<Literal>(Value(b));
      }
      case Tok::LParen: {
        advance();
        NodePtr n = parseOr();
        if (tok_.kind != Tok::RParen) fail("missing \")\"");
        advance();
        return n;
      }
      case Tok::Ident: {
        std::string name = tok_.text;
        advance();
        // A name followed by "(" is a call and one followed by "->" is an alias field; a bare name
        // resolves at evaluation time to a field or a variable.
        if (tok_.kind == Tok::LParen) return parseCall(name);
        if (tok_.kind == Tok::Arrow) {
          advance();
          if (tok_.kind != Tok::Ident) fail("a field name must follow \"->\"");
          std::string field = tok_.text;
          advance();
          // The alias M addresses memory variables only.
          if (name == "M") return std::make_unique<MemVarRef>(field);
          return std::make_unique<AliasRef>(name, field);
        }
        return std::make_unique<NameRef>(name);
      }
      case Tok::End:
        fail("expression ends too soon");
      default:
        fail("unexpected \"" + tok_.text + "\"");
    }
  }
  // Arguments are parsed in full before the name is resolved, so faults inside them are reported
  // first. A built-in name takes precedence over a registry function of the same name.
  NodePtr parseCall(const std::string& name) {
    advance();  // (
    std::vector<NodePtr> args;
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        args.push_back(parseOr());
        if (tok_.kind == Tok::Comma) {
          advance();
          continue;
        }
        break;
      }
    }
    if (tok_.kind != Tok::RParen) fail("missing \")\" after the arguments of " + name);
    advance();
    int n = static_cast<int>(args.size());
    for (const Builtin& b : kBuiltins)
      if (name == b.name) {
        if (n < b.minArgs || n > b.maxArgs) fail("wrong number of arguments for " + name + "()");
        return std::make_unique<Call>(b, std::move(args));
      }
    const FunctionRegistry::Entry* entry = functions_ ? functions_->find(name) : nullptr;
    // An unknown function fails while compiling, not when evaluated.
    if (!entry) throw UndefinedFault(name, "function not found:");
    if (n < entry->minArgs || n > entry->maxArgs || n > 8) fail("wrong number of arguments for " + name + "()");
    return std::make_unique<AppCall>(*entry, std::move(args));
  }

  std::string_view text_;
  const FunctionRegistry* functions_;
  std::size_t pos_ = 0;
  Token tok_;
};

}  // namespace

// The expression keeps its own copy of the text for fault messages. Blank text leaves root_ null,
// and the shared_ptr lets copies of the Expression share one tree.
Expression Expression::compile(std::string_view text, const FunctionRegistry* functions) {
  Expression e;
  e.text_ = std::string(text);
  if (trim(text).empty()) return e;
  Parser parser(e.text_, functions);
  e.root_ = std::shared_ptr<const Node>(parser.parseAll().release());
  return e;
}

Value Expression::evaluate(const RecordRef& record, const EvalServices& services) const {
  // An expression with no tree evaluates to true, so a blank condition matches every record.
  if (!root_) return Value(true);
  Ctx ctx{record, services, text_};
  return root_->eval(ctx);
}

bool Expression::test(const RecordRef& record, const EvalServices& services) const {
  if (!root_) return true;
  Value v = evaluate(record, services);
  // A condition must give a logical value; any other type is an ExpressionFault naming the text.
  if (!v.isLogical()) throw ExpressionFault(text_, std::string("condition gives a ") + typeName(v) + " value");
  return v.logical();
}

}  // namespace talvo::store
