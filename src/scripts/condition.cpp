#include "scripts/condition.h"

#include "engine/text.h"

#include <cctype>
#include <functional>
#include <variant>
#include <vector>

namespace qv::scripts {

using engine::Decimal;
using engine::TableError;

struct RowTest::Node {
    enum Kind { Field, Text, Number, Logical, Compare, And, Or, Not } kind = Logical;
    std::string text;  // field name, text literal or operator
    Decimal number;
    bool logical = false;
    std::vector<std::shared_ptr<const Node>> children;
};

namespace {

using Node = RowTest::Node;
using NodePtr = std::shared_ptr<const Node>;

struct Token {
    enum Kind { End, Open, Close, Text, Number, Logical, Name, Op, And, Or, Not } kind = End;
    std::string text;
    std::size_t at = 0;  // 1-based place in the condition
};

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) { next(); }

    NodePtr condition()
    {
        NodePtr n = orExpr();
        if (tok_.kind != Token::End)
            fail("多余的内容“" + tok_.text + "”");
        return n;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw TableError("条件“" + std::string(s_) + "”第 " + std::to_string(tok_.at) + " 个字符处" + what);
    }

    static bool nameByte(unsigned char c, bool first)
    {
        return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80 ||
               (!first && c >= '0' && c <= '9');
    }

    bool operandEnded() const
    {
        return last_ == Token::Close || last_ == Token::Text || last_ == Token::Number || last_ == Token::Logical ||
               last_ == Token::Name;
    }

    void next()
    {
        last_ = tok_.kind;
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t'))
            ++p_;
        tok_ = Token{};
        tok_.at = p_ + 1;
        if (p_ >= s_.size())
            return;
        const char c = s_[p_];
        auto take = [&](Token::Kind k, std::size_t n) {
            tok_.kind = k;
            tok_.text = std::string(s_.substr(p_, n));
            p_ += n;
        };
        if (c == '(')
            return take(Token::Open, 1);
        if (c == ')')
            return take(Token::Close, 1);
        if (c == '\'' || c == '"' || c == '[') {
            const char close = c == '[' ? ']' : c;
            const std::size_t end = s_.find(close, p_ + 1);
            if (end == std::string_view::npos)
                fail("的文字没有结束");
            tok_.kind = Token::Text;
            tok_.text = std::string(s_.substr(p_ + 1, end - p_ - 1));
            p_ = end + 1;
            return;
        }
        const bool sign = (c == '-' || c == '+') && !operandEnded();
        const std::size_t digits = sign ? p_ + 1 : p_;
        if (digits < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[digits])) ||
                                   (s_[digits] == '.' && digits + 1 < s_.size() &&
                                    std::isdigit(static_cast<unsigned char>(s_[digits + 1]))))) {
            std::size_t e = digits;
            while (e < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[e])) || s_[e] == '.'))
                ++e;
            return take(Token::Number, e - p_);
        }
        if (c == '.') {
            const std::size_t end = s_.find('.', p_ + 1);
            const std::string word = end == std::string_view::npos
                                         ? std::string()
                                         : engine::asciiUpper(s_.substr(p_ + 1, end - p_ - 1));
            const std::size_t n = end == std::string_view::npos ? 0 : end - p_ + 1;
            if (word == "T" || word == "F")
                return take(Token::Logical, n);
            if (word == "AND")
                return take(Token::And, n);
            if (word == "OR")
                return take(Token::Or, n);
            if (word == "NOT")
                return take(Token::Not, n);
            fail("有不认识的内容“" + std::string(s_.substr(p_, n ? n : 1)) + "”");
        }
        for (const char* op : {"==", "<>", "<=", ">=", "!=", "=", "<", ">", "#"})
            if (s_.substr(p_).starts_with(op))
                return take(Token::Op, std::string_view(op).size());
        if (c == '!')
            return take(Token::Not, 1);
        if (nameByte(static_cast<unsigned char>(c), true)) {
            std::size_t e = p_;
            while (e < s_.size() && nameByte(static_cast<unsigned char>(s_[e]), e == p_))
                ++e;
            const std::string word = engine::asciiUpper(s_.substr(p_, e - p_));
            if (word == "AND")
                return take(Token::And, e - p_);
            if (word == "OR")
                return take(Token::Or, e - p_);
            if (word == "NOT")
                return take(Token::Not, e - p_);
            return take(Token::Name, e - p_);
        }
        fail("有不认识的内容“" + std::string(1, c) + "”");
    }

    static NodePtr node(Node n) { return std::make_shared<const Node>(std::move(n)); }

    NodePtr binary(Node::Kind kind, Token::Kind op, NodePtr (Parser::*sub)())
    {
        NodePtr left = (this->*sub)();
        while (tok_.kind == op) {
            next();
            Node n;
            n.kind = kind;
            n.children = {left, (this->*sub)()};
            left = node(std::move(n));
        }
        return left;
    }

    NodePtr orExpr() { return binary(Node::Or, Token::Or, &Parser::andExpr); }
    NodePtr andExpr() { return binary(Node::And, Token::And, &Parser::notExpr); }

    NodePtr notExpr()
    {
        if (tok_.kind != Token::Not)
            return compare();
        next();
        Node n;
        n.kind = Node::Not;
        n.children = {notExpr()};
        return node(std::move(n));
    }

    NodePtr compare()
    {
        NodePtr left = operand();
        if (tok_.kind != Token::Op)
            return left;
        Node n;
        n.kind = Node::Compare;
        n.text = tok_.text;
        next();
        n.children = {left, operand()};
        return node(std::move(n));
    }

    NodePtr operand()
    {
        Node n;
        switch (tok_.kind) {
        case Token::Open: {
            next();
            NodePtr inner = orExpr();
            if (tok_.kind != Token::Close)
                fail("缺少“)”");
            next();
            return inner;
        }
        case Token::Text:
            n.kind = Node::Text;
            n.text = tok_.text;
            break;
        case Token::Number:
            n.kind = Node::Number;
            try {
                n.number = Decimal::parse(tok_.text[0] == '+' ? tok_.text.substr(1) : tok_.text);
            } catch (const std::exception&) {
                fail("的数“" + tok_.text + "”不对");
            }
            break;
        case Token::Logical:
            n.kind = Node::Logical;
            n.logical = engine::asciiUpper(tok_.text) == ".T.";
            break;
        case Token::Name:
            n.kind = Node::Field;
            n.text = engine::asciiLower(tok_.text);
            break;
        case Token::End:
            fail("缺少字段或值");
        default:
            fail("应为字段或值，而不是“" + tok_.text + "”");
        }
        next();
        return node(std::move(n));
    }

    std::string_view s_;
    std::size_t p_ = 0;
    Token tok_;
    Token::Kind last_ = Token::End;
};

// ---- binding to a table ----

using Value = std::variant<std::string, Decimal, bool>;
enum class Type { Text, Number, Logical };
struct Bound {
    Type type;
    std::function<Value(const engine::Record&)> eval;
};

const char* typeName(Type t)
{
    return t == Type::Text ? "文字" : t == Type::Number ? "数值" : "逻辑值";
}

class Binder {
public:
    Binder(const engine::Table& t, const std::string& text) : t_(t), text_(text) {}

    Bound bind(const Node& n) const
    {
        switch (n.kind) {
        case Node::Text: {
            const std::string v = n.text;
            return {Type::Text, [v](const engine::Record&) { return Value(v); }};
        }
        case Node::Number: {
            const Decimal v = n.number;
            return {Type::Number, [v](const engine::Record&) { return Value(v); }};
        }
        case Node::Logical: {
            const bool v = n.logical;
            return {Type::Logical, [v](const engine::Record&) { return Value(v); }};
        }
        case Node::Field:
            return field(n.text);
        case Node::Not: {
            const Bound a = logical(*n.children[0]);
            return {Type::Logical, [a](const engine::Record& r) { return Value(!std::get<bool>(a.eval(r))); }};
        }
        case Node::And:
        case Node::Or: {
            const Bound a = logical(*n.children[0]), b = logical(*n.children[1]);
            const bool isAnd = n.kind == Node::And;
            return {Type::Logical, [a, b, isAnd](const engine::Record& r) {
                        const bool x = std::get<bool>(a.eval(r));
                        if (isAnd ? !x : x)
                            return Value(x);
                        return Value(std::get<bool>(b.eval(r)));
                    }};
        }
        case Node::Compare:
            return compare(n);
        }
        fail("无法识别");
    }

    Bound logical(const Node& n) const
    {
        Bound b = bind(n);
        if (b.type != Type::Logical)
            fail(std::string("中 AND、OR、NOT 的运算对象是") + typeName(b.type) + "，应为逻辑值");
        return b;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw TableError("表 " + t_.name() + " 的条件“" + text_ + "”" + what);
    }

    Bound field(const std::string& name) const
    {
        const int f = t_.fieldIndex(name);
        if (f < 0)
            fail("中的字段 " + name + " 不存在");
        switch (t_.structure()[static_cast<std::size_t>(f)].type) {
        case engine::FieldType::Char:
        case engine::FieldType::Date:
            return {Type::Text, [f](const engine::Record& r) { return Value(r.text(f)); }};
        case engine::FieldType::Memo:
            return {Type::Text, [f](const engine::Record& r) { return Value(r.memo(f)); }};
        case engine::FieldType::Logical:
            return {Type::Logical, [f](const engine::Record& r) { return Value(r.logical(f)); }};
        case engine::FieldType::DateTime:
            return {Type::Text, [f](const engine::Record& r) { return Value(r.display(f)); }};
        default:
            return {Type::Number, [f](const engine::Record& r) { return Value(r.num(f)); }};
        }
    }

    Bound compare(const Node& n) const
    {
        const Bound a = bind(*n.children[0]), b = bind(*n.children[1]);
        if (a.type != b.type)
            fail(std::string("中“") + n.text + "”两边一个是" + typeName(a.type) + "，一个是" + typeName(b.type));
        std::string op = n.text;
        if (op == "!=" || op == "#")
            op = "<>";
        if (a.type == Type::Logical && op != "=" && op != "==" && op != "<>")
            fail("中逻辑值只能用 = 或 <> 比较");
        auto order = [op](int c) {
            if (op == "<")
                return c < 0;
            if (op == "<=")
                return c <= 0;
            if (op == ">")
                return c > 0;
            return c >= 0;
        };
        const bool equality = op == "=" || op == "==" || op == "<>";
        const bool negate = op == "<>";
        switch (a.type) {
        case Type::Text:
            return {Type::Logical, [a, b, op, equality, negate, order](const engine::Record& r) {
                        const std::string x = std::get<std::string>(a.eval(r));
                        const std::string y = std::get<std::string>(b.eval(r));
                        if (equality) {
                            const bool eq = op == "==" ? engine::eqExact(x, y) : engine::eqBegins(x, y);
                            return Value(eq != negate);
                        }
                        const std::string gx = engine::toGbk(engine::trimRight(x));
                        const std::string gy = engine::toGbk(engine::trimRight(y));
                        return Value(order(gx.compare(gy)));
                    }};
        case Type::Number:
            return {Type::Logical, [a, b, equality, negate, order](const engine::Record& r) {
                        const Decimal x = std::get<Decimal>(a.eval(r)), y = std::get<Decimal>(b.eval(r));
                        if (equality)
                            return Value((x == y) != negate);
                        const auto c = x <=> y;
                        return Value(order(c < 0 ? -1 : c > 0 ? 1 : 0));
                    }};
        case Type::Logical:
            return {Type::Logical, [a, b, negate](const engine::Record& r) {
                        return Value((std::get<bool>(a.eval(r)) == std::get<bool>(b.eval(r))) != negate);
                    }};
        }
        fail("无法比较");
    }

    const engine::Table& t_;
    const std::string& text_;
};

}  // namespace

RowTest RowTest::parse(std::string_view text)
{
    RowTest t;
    t.text_ = engine::trim(text);
    if (!t.text_.empty())
        t.root_ = Parser(t.text_).condition();
    return t;
}

engine::Condition RowTest::bind(const engine::Table& t) const
{
    if (!root_)
        return [](const engine::Record&) { return true; };
    const Bound b = Binder(t, text_).bind(*root_);
    if (b.type != Type::Logical)
        throw TableError("表 " + t.name() + " 的条件“" + text_ + "”的结果是" + typeName(b.type) + "，应为逻辑值");
    return [e = b.eval](const engine::Record& r) { return std::get<bool>(e(r)); };
}

}  // namespace qv::scripts
