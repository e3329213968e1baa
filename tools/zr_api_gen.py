#!/usr/bin/env python3
"""Turns the API schema (api/commands/*.json, api/types/*.json) into C++ and TypeScript.

Outputs, all into --out:
  zr_api/types.hpp          the page-visible named types, their readers and writers
  types_io_<n>.cpp          the readers and writers, in parts that compile in parallel
  types_io_tables.hpp       their private header: the codecs the member tables name
  generated/command_bodies.hpp  the declaration of every dispatched command's body
  dispatch_table.cpp        the dispatcher's table
  dispatch_thunks_<n>.cpp   one thunk per dispatched command, in parts that compile in parallel
  catalogue_data.cpp        the command catalogue and the named types' descriptions
and, with --ts, the page's bindings.  --check-ts compares the bindings with a committed file.

Type expressions in the schema: string, bool, u8, u16, u32, u64, i32, i64, f64, json (any JSON
value), list<T>, optional<T>, map<string,T>, channel<T>, a named type's bare name.
"""
import argparse
import hashlib
import json
import os
import re
import sys

PRIMITIVES = {
    'string': ('std::string', 'string', 'Str'),
    'bool': ('bool', 'boolean', 'Bool'),
    'u8': ('std::uint8_t', 'number', 'U8'),
    'u16': ('std::uint16_t', 'number', 'U16'),
    'u32': ('std::uint32_t', 'number', 'U32'),
    'u64': ('std::uint64_t', 'number', 'U64'),
    'i32': ('std::int32_t', 'number', 'I32'),
    'i64': ('std::int64_t', 'number', 'I64'),
    'f64': ('double', 'number', 'F64'),
}

CMD_ERROR_KEY = 'zorvanta_launcher_lib::error::CmdError'

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class
compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch template
this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t
while xor xor_eq
""".split())


def cpp_ident(name):
    """A member's C++ name; one that is a C++ keyword gains a "_" (its JSON key is unchanged)."""
    return name + '_' if name in CPP_KEYWORDS else name


def cpp_module(module):
    """The C++ namespace of a module path; a segment that is a C++ keyword gains a "_"."""
    return '::'.join(part + '_' if part in CPP_KEYWORDS else part for part in module.split('::'))


class SchemaError(Exception):
    pass


# ---- Type expressions ---------------------------------------------------------------------

class T:
    def __init__(self, kind, name=None, args=()):
        self.kind = kind  # prim, json, named, list, optional, map, channel
        self.name = name
        self.args = list(args)

    def __repr__(self):
        if self.kind in ('prim', 'named'):
            return self.name
        if self.kind == 'json':
            return 'json'
        return '%s<%s>' % (self.kind, ','.join(map(repr, self.args)))


def parse_type(text):
    text = text.strip()
    m = re.fullmatch(r'(list|optional|map|channel)<(.*)>', text)
    if m:
        inner = m.group(2)
        if m.group(1) == 'map':
            depth = 0
            for i, c in enumerate(inner):
                depth += c == '<'
                depth -= c == '>'
                if c == ',' and depth == 0:
                    key = parse_type(inner[:i])
                    if key.kind != 'prim' or key.name != 'string':
                        raise SchemaError('map keys are strings: ' + text)
                    return T('map', args=[key, parse_type(inner[i + 1:])])
            raise SchemaError('bad map type ' + text)
        return T(m.group(1), args=[parse_type(inner)])
    if text in PRIMITIVES:
        return T('prim', text)
    if text == 'json':
        return T('json')
    if re.fullmatch(r'[A-Z]\w*', text):
        return T('named', text)
    raise SchemaError('unknown type expression ' + repr(text))


def camel(snake):
    parts = snake.split('_')
    return parts[0] + ''.join(p[:1].upper() + p[1:] for p in parts[1:])


def lower_first(name):
    return name[:1].lower() + name[1:]


def snake(name):
    return re.sub(r'(?<!^)(?=[A-Z])', '_', name).lower()


def c_string(text):
    out = ['"']
    for b in text.encode('utf-8'):
        c = chr(b)
        if c == '"':
            out.append('\\"')
        elif c == '\\':
            out.append('\\\\')
        elif c == '\n':
            out.append('\\n')
        elif 32 <= b < 127:
            out.append(c)
        else:
            out.append('\\%03o' % b)
    out.append('"')
    return ''.join(out)


def ts_string(text):
    return json.dumps(text, ensure_ascii=False)


# ---- Schema loading ---------------------------------------------------------------------

class NamedType:
    def __init__(self, module, entry, source, line):
        self.module = module
        self.name = entry['name']
        self.doc = entry.get('doc', '')
        self.source = source
        self.line = line
        self.entry = entry
        # An external type is declared in C++ by its owner (with its reader and writer); the
        # schema only describes it for the catalogue and the page.
        self.external = bool(entry.get('external'))
        # Declared reading of a whole document of this type from text: how a repeated key is
        # treated and how deep arrays and objects may nest. Gives parse_<name>(text).
        self.reader = entry.get('reader')
        if self.reader is not None:
            unknown = set(self.reader) - {'repeated_keys', 'max_depth'}
            if unknown or self.reader.get('repeated_keys', 'refuse') not in ('refuse', 'refuse_known', 'last_wins'):
                raise SchemaError('%s: reader takes repeated_keys (refuse, refuse_known, last_wins) and max_depth' % self.name)
        if 'fields' in entry:
            self.form = 'struct'
            self.fields = [self._field(f) for f in entry['fields']]
        elif 'words' in entry:
            self.form = 'enum'
            self.words = []
            for w in entry['words']:
                if isinstance(w, str):
                    w = {'name': w[:1].upper() + w[1:], 'word': w}
                self.words.append({'name': w['name'], 'word': w.get('word', lower_first(w['name'])),
                                   'doc': w.get('doc', '')})
            # Reading options: a word that takes every word not known, the message for an unknown
            # word, and whether only a JSON string is a word (not the one-key object form).
            self.fallback = entry.get('fallback')
            self.unknown_message = entry.get('unknown_message')
            self.strings_only = bool(entry.get('strings_only'))
            # Also read a word given as its position (a whole number), as some documents hold it.
            self.index_form = bool(entry.get('index_form'))
            if self.fallback and self.fallback not in [w['word'] for w in self.words]:
                raise SchemaError('%s: fallback %s is not one of its words' % (self.name, self.fallback))
        elif 'variants' in entry:
            self.form = 'tagged'
            # How a variant is told: "internal" (a tag member beside the variant's members),
            # "external" (a unit variant as its bare word, another as {"word": {members}}) or
            # "untagged" (by shape alone: the variants are tried in order, the first that reads wins).
            self.tagging = entry.get('tagging', 'internal')
            if self.tagging not in ('internal', 'external', 'untagged'):
                raise SchemaError('%s: tagging is "internal", "external" or "untagged"' % self.name)
            if self.tagging != 'internal' and 'tag' in entry:
                raise SchemaError('%s: only an internally tagged type names a tag' % self.name)
            self.tag = entry.get('tag', 'kind') if self.tagging == 'internal' else ''
            self.variants = []
            for v in entry['variants']:
                variant = {'name': v['name'], 'word': v.get('word', lower_first(v['name'])),
                           'doc': v.get('doc', ''), 'fields': [self._field(f) for f in v.get('fields', [])],
                           # Written (and read) as a JSON array of its members in order.
                           'array': bool(v.get('array'))}
                if variant['array'] and self.tagging != 'untagged':
                    raise SchemaError('%s.%s: only an untagged variant is an array' % (self.name, v['name']))
                self.variants.append(variant)
            # The variant that every tag word not known takes (an internally tagged type's
            # catch-all, a unit variant); it is written with its own word.
            self.fallback = entry.get('fallback')
            if self.fallback is not None:
                match = [v for v in self.variants if v['word'] == self.fallback]
                if self.tagging != 'internal' or not match or match[0]['fields']:
                    raise SchemaError('%s: fallback names a unit variant of an internally tagged type' % self.name)
        elif entry.get('opaque') or entry.get('external'):
            self.form = 'opaque'
        else:
            raise SchemaError('type %s has no form' % self.name)

    def _field(self, f):
        field = {'name': f['name'], 'key': f.get('key', camel(f['name'])), 'type': parse_type(f['type']),
                 'optional': bool(f.get('optional', False)), 'doc': f.get('doc', ''),
                 # The value a missing key reads as (the member's initial value too); a field with
                 # a default may be left out by the sender.
                 'default': f.get('default'), 'has_default': 'default' in f or 'default_by_language' in f,
                 # A default that follows the interface language when it is made: {"tr": ..., "en": ...}.
                 'default_by_language': f.get('default_by_language'),
                 # Writing: "absent" leaves the key out when an optional member holds no value,
                 # "empty" also when a list, map or text is empty.
                 'omit': f.get('omit'),
                 # A record member whose own members stand in this record's object, with no key
                 # of its own.
                 'flatten': bool(f.get('flatten')),
                 # A value that does not read leaves an optional member empty instead of failing the
                 # record.
                 'lenient': bool(f.get('lenient')),
                 # A member of the C++ record only: never read from JSON nor written to it.
                 'skip': bool(f.get('skip'))}
        if field['flatten'] and field['type'].kind != 'named':
            raise SchemaError('%s.%s: only a named record is flattened' % (self.name, f['name']))
        if field['omit'] not in (None, 'absent', 'empty'):
            raise SchemaError('%s.%s: omit is "absent" or "empty"' % (self.name, f['name']))
        if field['lenient'] and field['type'].kind != 'optional':
            raise SchemaError('%s.%s: only an optional member is read leniently' % (self.name, f['name']))
        if field['omit'] == 'absent' and field['type'].kind != 'optional':
            raise SchemaError('%s.%s: only an optional member is left out when absent' % (self.name, f['name']))
        return field

    @property
    def key(self):
        return self.module + '::' + self.name

    @property
    def namespace(self):
        return cpp_module(self.module)

    @property
    def cpp(self):
        return self.namespace + '::' + self.name

    def references(self):
        fields = []
        if self.form == 'struct':
            fields = self.fields
        elif self.form == 'tagged':
            fields = [f for v in self.variants for f in v['fields']]
        out = []

        def walk(t, direct):
            if t.kind == 'named':
                out.append((t.name, direct))
            for a in t.args:
                walk(a, direct and t.kind == 'optional')
        for f in fields:
            walk(f['type'], True)
        return out


def line_of(text, name):
    at = text.find('"name": "%s"' % name)
    return text.count('\n', 0, at) + 1 if at >= 0 else 1


def load(api_dir, root):
    types = {}
    type_dir = os.path.join(api_dir, 'types')
    for file in sorted(os.listdir(type_dir)):
        if not file.endswith('.json'):
            continue
        path = os.path.join(type_dir, file)
        text = open(path, encoding='utf-8').read()
        data = json.loads(text)
        rel = os.path.relpath(path, root)
        for entry in data['types']:
            t = NamedType(data['module'], entry, rel, line_of(text, entry['name']))
            if t.name in types:
                raise SchemaError('type %s defined twice' % t.name)
            types[t.name] = t
    commands = []
    command_dir = os.path.join(api_dir, 'commands')
    for file in sorted(os.listdir(command_dir)):
        if not file.endswith('.json'):
            continue
        data = json.load(open(os.path.join(command_dir, file), encoding='utf-8'))
        for family in data['families']:
            for c in family['commands']:
                c = dict(c)
                c['module'] = family['module']
                c['args'] = [(a[0], parse_type(a[1])) for a in c.get('args', [])]
                c['result_type'] = parse_type(c['result']) if c.get('result') else None
                c.setdefault('fallible', False)
                c.setdefault('doc', '')
                c.setdefault('dispatch', False)
                commands.append(c)
    names = set()
    for c in commands:
        if c['name'] in names:
            raise SchemaError('command %s listed twice' % c['name'])
        names.add(c['name'])
        if not 7 <= len(c['name']) <= 30:
            raise SchemaError('command name %s must be 7 to 30 bytes' % c['name'])
    check_references(types, commands)
    return types, commands


def check_references(types, commands):
    def walk(t, where):
        if t.kind == 'named' and t.name not in types:
            raise SchemaError('%s names unknown type %s' % (where, t.name))
        for a in t.args:
            walk(a, where)
    for t in types.values():
        for name, _ in t.references():
            if name not in types:
                raise SchemaError('%s names unknown type %s' % (t.name, name))
    for c in commands:
        for name, arg in c['args']:
            walk(arg, c['name'])
            if arg.kind == 'channel' and c is not None:
                pass
        if c['result_type']:
            walk(c['result_type'], c['name'])


def ordered_types(types):
    """Declaration order: a type after the types its members hold by value."""
    order, state = [], {}

    def visit(name):
        if state.get(name) == 2:
            return
        if state.get(name) == 1:
            raise SchemaError('types hold each other by value: ' + name)
        state[name] = 1
        for ref, direct in types[name].references():
            # A type held in a list or map comes first too, unless that would close a cycle
            # (a list may hold a type that is only declared).
            if direct or state.get(ref) != 1:
                visit(ref)
        state[name] = 2
        order.append(types[name])
    for name in sorted(types, key=lambda n: (types[n].module, n)):
        visit(name)
    # Types used only inside lists and maps still need a declaration before use.
    return order


# ---- C++ ----------------------------------------------------------------------------------

class Cpp:
    def __init__(self, types):
        self.types = types
        self.counter = 0

    def fresh(self, stem):
        self.counter += 1
        return '%s%d' % (stem, self.counter)

    def type(self, t):
        if t.kind == 'prim':
            return PRIMITIVES[t.name][0]
        if t.kind == 'json':
            return 'zr_json::RawJson'
        if t.kind == 'named':
            return '::' + self.types[t.name].cpp
        if t.kind == 'list':
            return 'std::vector<%s>' % self.type(t.args[0])
        if t.kind == 'optional':
            return 'std::optional<%s>' % self.type(t.args[0])
        if t.kind == 'map':
            return 'std::map<std::string, %s>' % self.type(t.args[1])
        if t.kind == 'channel':
            return '::zorvanta_launcher_lib::dispatch::Channel<%s>' % self.type(t.args[0])
        raise SchemaError(repr(t))

    def literal(self, t, value, where):
        """A C++ initializer for a member's declared default."""
        if t.kind == 'optional':
            if value is None:
                return '{}'
            return '{%s%s}' % (self.type(t.args[0]), self.literal(t.args[0], value, where))
        if t.kind in ('list', 'map') and value in ([], {}):
            return '{}'
        if t.kind == 'list' and isinstance(value, list):
            return '{%s}' % ', '.join(self.literal(t.args[0], v, where) for v in value)
        if t.kind == 'prim':
            if t.name == 'string' and isinstance(value, str):
                return '{%s}' % c_string(value)
            if t.name == 'bool' and isinstance(value, bool):
                return '{%s}' % ('true' if value else 'false')
            if t.name == 'f64' and isinstance(value, (int, float)) and not isinstance(value, bool):
                return '{%r}' % float(value)
            if isinstance(value, int) and not isinstance(value, bool):
                return '{%d}' % value
        if t.kind == 'named':
            nt = self.types[t.name]
            if nt.form == 'enum' and isinstance(value, str):
                for w in nt.words:
                    if w['word'] == value:
                        return '{::%s::%s}' % (nt.cpp, cpp_ident(w['name']))
            if nt.form == 'struct' and value == {}:
                return '{}'
            if nt.form == 'struct' and isinstance(value, dict):
                # A record's own values, by member name, the others at their defaults.
                names = [f['name'] for f in nt.fields]
                unknown = set(value) - set(names)
                if unknown:
                    raise SchemaError('%s: default names no member %s' % (where, ', '.join(sorted(unknown))))
                return '{::%s{%s}}' % (nt.cpp, ', '.join(
                    '.%s = %s' % (cpp_ident(f['name']), self.literal(f['type'], value[f['name']], where))
                    for f in nt.fields if f['name'] in value))
        raise SchemaError('%s: default %s does not fit %r' % (where, json.dumps(value), t))

    def default(self, nt, f, type_name=None):
        """The initializer of a member that has a default."""
        if f['default_by_language']:
            return '{%s()}' % language_default_function(type_name or nt.name, f)
        return self.literal(f['type'], f['default'], nt.name + '.' + f['name'])

    def read(self, t, src, dst, fail, indent):
        """Statements that read JSON `src` (an lvalue of nlohmann::json) into `dst`."""
        p = ' ' * indent
        if t.kind == 'prim':
            r = self.fresh('r')
            return [p + 'if (auto %s = zr_json::read_%s_into(%s, %s)) %s'
                    % (r, t.name, src, dst, fail('std::move(*%s)' % r))]
        if t.kind == 'json':
            return [p + '%s = zr_json::raw_json(%s);' % (dst, src)]
        if t.kind == 'named':
            nt = self.types[t.name]
            r = self.fresh('r')
            return [p + 'auto %s = ::%s::read_%s(%s);' % (r, nt.namespace, snake(nt.name), src),
                    p + 'if (!%s) %s' % (r, fail('std::move(%s).error()' % r)),
                    p + '%s = std::move(*%s);' % (dst, r)]
        if t.kind == 'optional':
            v = self.fresh('v')
            lines = [p + 'if (%s.is_null()) {' % src, p + '    %s.reset();' % dst, p + '} else {',
                     p + '    %s %s{};' % (self.type(t.args[0]), v)]
            lines += self.read(t.args[0], src, v, fail, indent + 4)
            lines += [p + '    %s = std::move(%s);' % (dst, v), p + '}']
            return lines
        if t.kind == 'list':
            e, v = self.fresh('e'), self.fresh('v')
            lines = [p + 'if (!%s.is_array()) %s' % (src, fail('zr_json::invalid_type(%s, "a sequence")' % src)),
                     p + '%s.clear();' % dst,
                     p + '%s.reserve(%s.size());' % (dst, src),
                     p + 'for (const auto& %s : %s) {' % (e, src),
                     p + '    %s %s{};' % (self.type(t.args[0]), v)]
            lines += self.read(t.args[0], e, v, fail, indent + 4)
            lines += [p + '    %s.push_back(std::move(%s));' % (dst, v), p + '}']
            return lines
        if t.kind == 'map':
            e, v = self.fresh('e'), self.fresh('v')
            lines = [p + 'if (!%s.is_object()) %s' % (src, fail('zr_json::invalid_type(%s, "a map")' % src)),
                     p + '%s.clear();' % dst,
                     p + 'for (auto %s = %s.begin(); %s != %s.end(); ++%s) {' % (e, src, e, src, e),
                     p + '    %s %s{};' % (self.type(t.args[1]), v)]
            lines += self.read(t.args[1], e + '.value()', v, fail, indent + 4)
            lines += [p + '    %s.emplace(%s.key(), std::move(%s));' % (dst, e, v), p + '}']
            return lines
        raise SchemaError('cannot read ' + repr(t))

    def write(self, t, expr, indent, w='w'):
        p = ' ' * indent
        if t.kind == 'prim':
            if t.name == 'string':
                return [p + '%s.string(%s);' % (w, expr)]
            if t.name == 'bool':
                return [p + '%s.boolean(%s);' % (w, expr)]
            if t.name == 'f64':
                return [p + '%s.number(static_cast<double>(%s));' % (w, expr)]
            if t.name.startswith('u'):
                return [p + '%s.number(static_cast<std::uint64_t>(%s));' % (w, expr)]
            return [p + '%s.number(static_cast<std::int64_t>(%s));' % (w, expr)]
        if t.kind == 'json':
            return [p + '%s.raw(%s.text);' % (w, expr)]
        if t.kind == 'named':
            return [p + '::%s::write_json(%s, %s);' % (self.types[t.name].namespace, w, expr)]
        if t.kind == 'optional':
            lines = [p + 'if (%s) {' % expr]
            lines += self.write(t.args[0], '(*%s)' % expr, indent + 4, w)
            lines += [p + '} else {', p + '    %s.null();' % w, p + '}']
            return lines
        if t.kind == 'list':
            e = self.fresh('e')
            lines = [p + '%s.begin_array();' % w, p + 'for (const auto& %s : %s) {' % (e, expr)]
            lines += self.write(t.args[0], e, indent + 4, w)
            lines += [p + '}', p + '%s.end_array();' % w]
            return lines
        if t.kind == 'map':
            k, v = self.fresh('k'), self.fresh('v')
            lines = [p + '%s.begin_object();' % w, p + 'for (const auto& [%s, %s] : %s) {' % (k, v, expr),
                     p + '    %s.key(%s);' % (w, k)]
            lines += self.write(t.args[1], v, indent + 4, w)
            lines += [p + '}', p + '%s.end_object();' % w]
            return lines
        raise SchemaError('cannot write ' + repr(t))


def language_default_function(type_name, f):
    return 'default_%s_%s' % (snake(type_name), f['name'])


def language_defaults(cpp, nt):
    """(declaration, definition lines) of the functions that make language-following defaults."""
    fields = nt.fields if nt.form == 'struct' else \
        [f for v in nt.variants for f in v['fields']] if nt.form == 'tagged' else []
    declarations, definitions = [], []
    for f in fields:
        by_language = f['default_by_language']
        if not by_language:
            continue
        if set(by_language) != {'tr', 'en'}:
            raise SchemaError('%s.%s: default_by_language gives "tr" and "en"' % (nt.name, f['name']))
        signature = '%s %s()' % (cpp.type(f['type']), language_default_function(nt.name, f))
        where = nt.name + '.' + f['name']
        declarations.append('// The default of `%s`, in the interface language of the moment.' % f['key'])
        declarations.append(signature + ';')
        definitions += [signature + ' {',
                        '    if (::zr_lang::current() == ::zr_lang::Lang::Tr) return %s%s;'
                        % (cpp.type(f['type']), cpp.literal(f['type'], by_language['tr'], where)),
                        '    return %s%s;' % (cpp.type(f['type']), cpp.literal(f['type'], by_language['en'], where)),
                        '}']
    return declarations, definitions


class Tables:
    """The member tables of the generated records and the codecs they name.

    A codec of this schema (a named type's, or a list, optional or map of something) is defined
    once, in the reader file of the first type that needs it, and declared for the others in
    the private header types_io_tables.hpp. Plain values use the JSON library's codecs."""

    def __init__(self, cpp, types_header):
        self.cpp = cpp
        # Each schema's codecs in a namespace of their own: the test fixture's schema is linked
        # beside the application's.
        self.ns = re.sub(r'\W', '_', os.path.dirname(types_header) or 'api') + '_tables'

    def mangle(self, t):
        if t.kind in ('prim', 'named'):
            return t.name
        if t.kind == 'json':
            return 'json'
        if t.kind == 'map':
            return 'map_' + self.mangle(t.args[1])
        if t.kind in ('list', 'optional'):
            return t.kind + '_' + self.mangle(t.args[0])
        raise SchemaError('no codec for ' + repr(t))

    def ref(self, t):
        if t.kind == 'prim':
            return '::zr_json::table::%s_codec' % t.name
        if t.kind == 'json':
            return '::zr_json::table::json_codec'
        return '::%s::c_%s' % (self.ns, self.mangle(t))

    def closure(self, t, out):
        """`t` and the types inside it that need a codec of this schema, innermost first."""
        for a in t.args:
            self.closure(a, out)
        if t.kind not in ('prim', 'json') and t not in out:
            out.append(t)
        return out

    def own(self, nt):
        return ('{.kind = zrt::Kind::Own, .own = &zrt::OwnOf<::%s, &::%s::read_%s, &::%s::write_json>::ops}'
                % (nt.cpp, nt.namespace, snake(nt.name), nt.namespace))

    def definition(self, t):
        name = 'c_' + self.mangle(t)
        if t.kind == 'named':
            nt = self.cpp.types[t.name]
            if nt.form == 'struct' and not nt.external:
                return 'constexpr zrt::Codec %s{.kind = zrt::Kind::Record, .record = &%s_record};' % (name, nt.name)
            return 'constexpr zrt::Codec %s%s;' % (name, self.own(nt))
        kind, ops, element = {'optional': ('Optional', 'optional', 'OptionalOf'), 'list': ('List', 'list', 'ListOf'),
                              'map': ('Map', 'map', 'MapOf')}[t.kind]
        inner = t.args[-1]
        return 'constexpr zrt::Codec %s{.kind = zrt::Kind::%s, .inner = &%s, .%s = &zrt::%s<%s>::ops};' % (
            name, kind, self.ref(inner), ops, element, self.cpp.type(inner))

    def record(self, nt, fields, prefix, owner, name, shape, field_count, keys, struct_context, needs):
        """(definitions in the type's namespace, definitions in this schema's namespace) of the
        table `<prefix>_record` of `fields`, members of the C++ record `owner`."""
        cpp = self.cpp
        defaults, tables, entries = [], [], []
        for i, f in enumerate(fields):
            if f['skip']:
                continue
            t = f['type']
            if f['flatten']:
                presence = 'Flatten'
            elif f['lenient']:
                presence = 'Lenient'
            elif t.kind == 'optional' and t.args[0].kind == 'optional':
                presence = 'Nested'
            elif f['has_default']:
                presence = 'Defaulted'
            elif f['optional'] or t.kind == 'optional':
                presence = 'Optional'
            else:
                presence = 'Required'
            # A record's initial values come from its member initialisers; a variant has none, so
            # a missing member gets its default from the table. A lenient member that does not
            # read goes back to its initial value.
            set_default = 'nullptr'
            if f['has_default'] and (presence == 'Lenient' and struct_context or
                                     presence == 'Defaulted' and not struct_context):
                function = '%s_default_%s' % (prefix, f['name'])
                defaults.append('void %s(void* p) { *static_cast<%s*>(p) = %s; }'
                                % (function, cpp.type(t), cpp.default(nt, f)))
                set_default = '&::%s::%s' % (nt.namespace, function)
            codec = '&' + self.ref(t)
            needs += self.closure(t, [])
            if (t.kind == 'named' and not f['flatten'] and f['has_default'] and f['default'] not in (None, {})
                    and cpp.types[t.name].form == 'struct'):
                # Read into a fresh record, not over this member's own default values.
                fresh = '%s_%s_fresh' % (prefix, f['name'])
                tables.append('constexpr zrt::Codec %s%s;' % (fresh, self.own(cpp.types[t.name])))
                codec = '&' + fresh
            omit = {None: 'Never', 'absent': 'Absent', 'empty': 'Empty'}[f['omit']]
            entries.append('    {%s, offsetof(%s, %s), %s, zrt::Presence::%s, zrt::Omit::%s, %d, %s},'
                           % (c_string(f['key']), owner, cpp_ident(f['name']), codec, presence, omit, i, set_default))
        if keys:
            tables.append('constexpr std::string_view %s_keys[] = {%s};' % (prefix, ', '.join(map(c_string, keys))))
        if entries:
            tables += ['constexpr zrt::Field %s_fields[] = {' % prefix] + entries + ['};']
        tables.append('constexpr zrt::Record %s_record{%s, %s, %d, %s, %s};' % (
            prefix, c_string(name), c_string(shape), field_count,
            '%s_keys' % prefix if keys else '{}', '%s_fields' % prefix if entries else '{}'))
        return defaults, tables


def record_keys(fields, tag=None):
    """The keys a repeated-key check refuses: the tag and every member's key."""
    return ([tag] if tag else []) + [f['key'] for f in fields if not f['skip']]


def generated(types):
    return [nt for nt in ordered_types(types) if not nt.external]


def module_file(module):
    """A module's header name: its path with dots, as its schema file is named."""
    return module.replace('::', '.') + '.hpp'


def type_headers(types, types_header):
    """Where each generated module's types are declared, and which headers each module header
    includes: one header per module, including only the modules whose types its members hold.
    Modules whose types hold one another share one header (a joint one), which each of their own
    headers includes."""
    folder = os.path.join(os.path.dirname(types_header), 'types')
    modules = sorted({nt.module for nt in generated(types)})
    uses = {m: set() for m in modules}
    for nt in generated(types):
        for ref, _ in nt.references():
            other = types[ref]
            if other.external:
                raise SchemaError('%s holds the external type %s, which no generated header declares'
                                  % (nt.name, ref))
            if other.module != nt.module:
                uses[nt.module].add(other.module)
    # Strongly connected modules (Tarjan), in an order where a group comes after those it uses.
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def connect(m):
        index[m] = low[m] = len(index)
        stack.append(m)
        on_stack.add(m)
        for other in sorted(uses[m]):
            if other not in index:
                connect(other)
                low[m] = min(low[m], low[other])
            elif other in on_stack:
                low[m] = min(low[m], index[other])
        if low[m] == index[m]:
            group = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                group.append(other)
                if other == m:
                    break
            groups.append(sorted(group))
    for m in modules:
        if m not in index:
            connect(m)
    home = {}
    for group in groups:
        joint = None if len(group) == 1 else os.path.join(folder, group[0].replace('::', '.') + '.joint.hpp')
        for m in group:
            home[m] = joint or os.path.join(folder, module_file(m))
    own = {m: os.path.join(folder, module_file(m)) for m in modules}
    return modules, groups, home, own, uses


def guarded(prefix, body):
    # A guard macro, not `#pragma once`: the headers are precompiled, and a precompiled copy that
    # the compiler cache made in another clone names another path, which `#pragma once` would not
    # take for this one. The guard is named by the content, so that another schema's headers (the
    # tests' fixture schema) can stand beside these in one translation unit.
    guard = '%s_%s' % (prefix, hashlib.sha1(body.encode()).hexdigest()[:16].upper())
    return ('// Generated from api/ by tools/zr_api_gen.py. Do not edit.\n#ifndef %s\n#define %s\n\n%s#endif  // %s\n'
            % (guard, guard, body, guard))


def type_declaration(cpp, nt):
    out = ['namespace %s {' % nt.namespace]
    out += language_defaults(cpp, nt)[0]
    if nt.doc:
        out += ['//' + (' ' + line if line else '') for line in nt.doc.split('\n')]
    if nt.form == 'struct':
        out.append('struct %s {' % nt.name)
        for f in nt.fields:
            init = cpp.default(nt, f) if f['has_default'] else '{}'
            out.append('    %s %s%s;' % (cpp.type(f['type']), cpp_ident(f['name']), init))
        out.append('    bool operator==(const %s&) const = default;' % nt.name)
        out.append('};')
    elif nt.form == 'enum':
        out.append('enum class %s : std::uint8_t { %s };' % (nt.name, ', '.join(cpp_ident(w['name']) for w in nt.words)))
        out.append('std::string_view to_word(%s value);' % nt.name)
    elif nt.form == 'tagged':
        out.append('struct %s {' % nt.name)
        for v in nt.variants:
            out.append('    struct %s {' % v['name'])
            for f in v['fields']:
                out.append('        %s %s;' % (cpp.type(f['type']), cpp_ident(f['name'])))
            out.append('        bool operator==(const %s&) const = default;' % v['name'])
            out.append('    };')
        out.append('    std::variant<%s> value;' % ', '.join(v['name'] for v in nt.variants))
        out.append('    bool operator==(const %s&) const = default;' % nt.name)
        out.append('};')
    else:
        out.append('// Carried as the JSON value the page or the service gives.')
        out.append('struct %s {' % nt.name)
        out.append('    zr_json::RawJson json;')
        out.append('};')
    out.append('zr_json::Read<%s> read_%s(const nlohmann::json& value);' % (nt.name, snake(nt.name)))
    if nt.form == 'enum' and nt.index_form:
        out.append('// The word, or its position as a whole number.')
        out.append('zr_json::Read<%s> read_%s_or_index(const nlohmann::json& value);' % (nt.name, snake(nt.name)))
    if nt.reader is not None:
        out.append('// A whole document of this type, parsed as the type declares.')
        out.append('zr_json::Read<%s> parse_%s(std::string_view text);' % (nt.name, snake(nt.name)))
    out.append('void write_json(zr_json::Writer& w, const %s& value);' % nt.name)
    out.append('std::string to_json_text(const %s& value);' % nt.name)
    out.append('}  // namespace %s' % nt.namespace)
    out.append('')
    return out


def standard_headers(cpp, members):
    """The standard headers the members' types need."""
    needed = {'#include <cstdint>', '#include <string>', '#include <string_view>'}

    def walk(t):
        needed.add({'list': '#include <vector>', 'optional': '#include <optional>',
                    'map': '#include <map>'}.get(t.kind, '#include <string>'))
        for a in t.args:
            walk(a)
    for nt in members:
        if nt.form == 'tagged':
            needed.add('#include <variant>')
        fields = nt.fields if nt.form == 'struct' else \
            [f for v in nt.variants for f in v['fields']] if nt.form == 'tagged' else []
        for f in fields:
            walk(f['type'])
    return sorted(needed)


def gen_types_headers(types, cpp, types_header):
    """{path: text} of every module's header, each joint header and the umbrella header
    (`types_header`), which includes them all."""
    modules, groups, home, own, uses = type_headers(types, types_header)
    order = generated(types)
    files = {}
    for group in groups:
        members = [nt for nt in order if nt.module in group]
        used = sorted({own[u] for m in group for u in uses[m] if u not in group})
        body = standard_headers(cpp, members) + ['', '#include <nlohmann/json_fwd.hpp>', '',
                                                 '#include "zr_json/strict.hpp"']
        body += ['#include "%s"' % path for path in used] + ['']
        if len(group) > 1:
            body = ['// The types of %s hold one another, so they are declared together.' % ', '.join(group),
                    ''] + body
        for nt in members:
            body += type_declaration(cpp, nt)
        files[home[group[0]]] = guarded('ZR_API_TYPES', '\n'.join(body) + '\n')
        if len(group) > 1:
            for m in group:
                files[own[m]] = guarded('ZR_API_TYPES', '#include "%s"\n' % home[m])
    body = '// Every module\'s types; a source that uses a few includes their modules\' headers instead.\n'
    body += ''.join('#include "%s"\n' % own[m] for m in modules)
    files[types_header] = guarded('ZR_API_TYPES', body)
    return files


def headers_of_types(types, types_header, type_list):
    """The module headers that declare the named types inside `type_list` (type expressions)."""
    _, _, _, own, _ = type_headers(types, types_header)
    found = set()

    def walk(t):
        if t.kind == 'named' and not types[t.name].external:
            found.add(own[types[t.name].module])
        for a in t.args:
            walk(a)
    for t in type_list:
        walk(t)
    return sorted(found)


IO_PARTS = 8


def type_io(nt, cpp, tables):
    """The reader, writer and text writer of one named type, as lines, and the types whose
    codecs its tables name."""
    out, needs = [], []
    type_defaults, type_tables = [], []
    fn = 'read_' + snake(nt.name)
    body = []
    if nt.form == 'enum':
        words = ', '.join(c_string(w['word']) for w in nt.words)
        body += ['namespace {',
                 'constexpr std::string_view %s_words[] = {%s};' % (snake(nt.name), words),
                 '}  // namespace',
                 'std::string_view to_word(%s value) { return %s_words[static_cast<std::size_t>(value)]; }'
                 % (nt.name, snake(nt.name)),
                 'zr_json::Read<%s> %s(const nlohmann::json& value) {' % (nt.name, fn)]
        if nt.strings_only:
            body += ['    if (!value.is_string()) return std::unexpected(zr_json::invalid_type(value, "a string"));']
        if nt.fallback or nt.unknown_message:
            body += ['    if (value.is_string()) {',
                     '        const auto& word = value.get_ref<const std::string&>();',
                     '        for (std::size_t i = 0; i < std::size(%s_words); ++i)' % snake(nt.name),
                     '            if (%s_words[i] == word) return static_cast<%s>(i);' % (snake(nt.name), nt.name)]
            if nt.fallback:
                index = [w['word'] for w in nt.words].index(nt.fallback)
                body += ['        return static_cast<%s>(%d);  // every other word' % (nt.name, index)]
            else:
                body += ['        return std::unexpected(std::string(%s));' % c_string(nt.unknown_message)]
            body += ['    }']
        body += ['    auto index = zr_json::read_word(value, %s_words);' % snake(nt.name),
                 '    if (!index) return std::unexpected(std::move(index).error());',
                 '    return static_cast<%s>(*index);' % nt.name,
                 '}',
                 'void write_json(zr_json::Writer& w, const %s& value) { w.string(to_word(value)); }' % nt.name]
    elif nt.form == 'struct':
        # One table per record, read and written by the shared walker: the code per record is
        # these three calls.
        type_defaults, type_tables = tables.record(
            nt, nt.fields, nt.name, '::' + nt.cpp, nt.name, 'struct %s with %d elements' % (nt.name, len(nt.fields)),
            len(nt.fields), record_keys(nt.fields), True, needs)
        record = '::%s::%s_record' % (tables.ns, nt.name)
        body += ['zr_json::Read<%s> %s(const nlohmann::json& value) {' % (nt.name, fn),
                 '    return zrt::read_as<%s>(%s, value);' % (nt.name, record), '}',
                 'void write_json(zr_json::Writer& w, const %s& value) { zrt::write_record(w, %s, &value); }'
                 % (nt.name, record)]
    elif nt.form == 'tagged':
        for v in nt.variants:
            if nt.tagging == 'internal':
                name, shape, count = nt.name, 'struct %s with %d elements' % (nt.name, len(v['fields'])), 0
            else:
                label = 'variant %s::%s' % (nt.name, v['name'])
                name, shape, count = label, 'struct %s with %d elements' % (label, len(v['fields'])), len(v['fields'])
            if not v['fields'] and nt.tagging != 'internal':
                continue
            defaults, definitions = tables.record(
                nt, v['fields'], '%s_variant_%s' % (nt.name, v['name']), '::%s::%s' % (nt.cpp, v['name']),
                name, shape, count, record_keys(v['fields'], nt.tag if nt.tagging == 'internal' else None), False,
                needs)
            type_defaults += defaults
            type_tables += definitions
        body += (internal_tagged_io if nt.tagging == 'internal' else tagged_io)(tables, nt, fn, needs)
    else:
        body += ['zr_json::Read<%s> %s(const nlohmann::json& value) {' % (nt.name, fn),
                 '    return %s{zr_json::raw_json(value)};' % nt.name,
                 '}',
                 'void write_json(zr_json::Writer& w, const %s& value) { w.raw(value.json.text); }' % nt.name]
    if type_defaults:
        out += ['namespace %s {' % nt.namespace, 'namespace {'] + type_defaults + \
               ['}  // namespace', '}  // namespace %s' % nt.namespace]
    if type_tables:
        out += ['namespace %s {' % tables.ns, 'namespace {'] + type_tables + ['}  // namespace', '}  // namespace %s' % tables.ns]
    out.append('namespace %s {' % nt.namespace)
    out += language_defaults(cpp, nt)[1]
    out += body
    if nt.form == 'enum' and nt.index_form:
        out += ['zr_json::Read<%s> %s_or_index(const nlohmann::json& value) {' % (nt.name, fn),
                '    auto index = zr_json::read_word_or_index(value, %s_words);' % snake(nt.name),
                '    if (!index) return std::unexpected(std::move(index).error());',
                '    return static_cast<%s>(*index);' % nt.name,
                '}']
    if nt.reader is not None:
        repeated = {'refuse': 'Refuse', 'refuse_known': 'RefuseKnown', 'last_wins': 'LastWins'}[nt.reader.get('repeated_keys', 'refuse')]
        out += ['zr_json::Read<%s> parse_%s(std::string_view text) {' % (nt.name, snake(nt.name)),
                '    zr_json::RepeatedKeyLog log;',
                '    zr_json::KeyOrderLog order;',
                '    auto parsed = zr_json::parse_strict(text, zr_json::ParseOptions{zr_json::RepeatedKeys::%s, %d}, &log, &order);'
                % (repeated, int(nt.reader.get('max_depth', 0))),
                '    if (!parsed) return std::unexpected(std::move(parsed).error().message);',
                '    zr_json::RepeatedKeyScope scope(log);',
                '    zr_json::KeyOrderScope order_scope(order);',
                '    return %s(*parsed);' % fn,
                '}']
    out += ['std::string to_json_text(const %s& value) {' % nt.name,
            '    zr_json::Writer w;', '    write_json(w, value);', '    return std::move(w).text();', '}',
            '}  // namespace %s' % nt.namespace,
            # The type's own codec, beside its reader.
            'namespace %s {' % tables.ns, tables.definition(T('named', nt.name)), '}  // namespace %s' % tables.ns, '']
    return out, needs


def variant_record(tables, nt, v):
    return '::%s::%s_variant_%s_record' % (tables.ns, nt.name, v['name'])


def internal_tagged_io(tables, nt, fn, needs):
    """Reader and writer of an internally tagged type: the tag member picks the variant."""
    words = ', '.join(c_string(v['word']) for v in nt.variants)
    out = ['namespace {',
           'constexpr std::string_view %s_tags[] = {%s};' % (snake(nt.name), words),
           '}  // namespace',
           'zr_json::Read<%s> %s(const nlohmann::json& value) {' % (nt.name, fn),
           '    if (!value.is_object())',
           '        return std::unexpected(zr_json::invalid_type(value, %s));'
           % c_string('internally tagged enum ' + nt.name),
           '    auto tag = value.find(%s);' % c_string(nt.tag),
           '    if (tag == value.end()) return std::unexpected(zr_json::missing_field(%s));' % c_string(nt.tag),
           '    auto index = zr_json::read_tag_word(*tag, %s_tags);' % snake(nt.name)] + ([
           '    if (!index && tag->is_string()) index = %d;  // every other word' % [v['word'] for v in nt.variants].index(nt.fallback)]
           if nt.fallback else []) + [
           '    if (!index) return std::unexpected(std::move(index).error());',
           '    auto source = zr_json::RecordSource::open(value, %s, 0);' % c_string(nt.name),
           '    %s out{};' % nt.name,
           '    switch (*index) {']
    for i, v in enumerate(nt.variants):
        out += ['        case %d: {' % i,
                '            %s::%s variant{};' % (nt.name, v['name']),
                '            if (auto error = zrt::read_members(%s, *source, &variant))' % variant_record(tables, nt, v),
                '                return std::unexpected(std::move(*error));',
                '            out.value = std::move(variant);',
                '            return out;',
                '        }']
    out += ['    }', '    return out;', '}',
            'void write_json(zr_json::Writer& w, const %s& value) {' % nt.name,
            '    w.begin_object();',
            '    w.key(%s);' % c_string(nt.tag),
            '    w.string(%s_tags[value.value.index()]);' % snake(nt.name),
            '    switch (value.value.index()) {']
    for i, v in enumerate(nt.variants):
        if v['fields']:
            out.append('        case %d: zrt::write_members(w, %s, &std::get<%d>(value.value)); break;'
                       % (i, variant_record(tables, nt, v), i))
    out += ['        default: break;', '    }', '    w.end_object();', '}']
    return out


def tagged_io(tables, nt, fn, needs):
    """Reader and writer of an externally tagged or untagged type."""
    tags = snake(nt.name) + '_tags'
    out = ['namespace {',
           'constexpr std::string_view %s[] = {%s};' % (tags, ', '.join(c_string(v['word']) for v in nt.variants)),
           '}  // namespace',
           'zr_json::Read<%s> %s(const nlohmann::json& value) {' % (nt.name, fn)]
    if nt.tagging == 'external':
        out += ['    // A unit variant is its bare word; another is an object whose one key is the word.',
                '    const nlohmann::json* body = nullptr;',
                '    const std::string* word = nullptr;',
                '    if (value.is_string()) {',
                '        word = &value.get_ref<const std::string&>();',
                '    } else if (value.is_object()) {',
                '        if (value.size() != 1) return std::unexpected(zr_json::invalid_value("map", "map with a single key"));',
                '        word = &value.begin().key();',
                '        body = &value.begin().value();',
                '    } else {',
                '        return std::unexpected(zr_json::invalid_type(value, "string or map"));',
                '    }',
                '    std::size_t index = 0;',
                '    while (index < std::size(%s) && %s[index] != *word) ++index;' % (tags, tags),
                '    %s out{};' % nt.name,
                '    switch (index) {']
        for i, v in enumerate(nt.variants):
            out.append('        case %d: {' % i)
            if not v['fields']:
                out += ['            if (body != nullptr && !body->is_null())',
                        '                return std::unexpected(zr_json::invalid_type(*body, "unit variant"));',
                        '            out.value = %s::%s{};' % (nt.name, v['name']),
                        '            return out;',
                        '        }']
                continue
            out += ['            if (body == nullptr)',
                    '                return std::unexpected(std::string("invalid type: unit variant, expected struct variant"));',
                    '            %s::%s variant{};' % (nt.name, v['name']),
                    '            if (auto error = zrt::read_record(%s, *body, &variant))' % variant_record(tables, nt, v),
                    '                return std::unexpected(std::move(*error));',
                    '            out.value = std::move(variant);', '            return out;', '        }']
        out += ['    }', '    return std::unexpected(zr_json::unknown_variant(*word, %s));' % tags, '}']
    else:
        out += ['    // Each shape in turn; the first that reads is the value.']
        for i, v in enumerate(nt.variants):
            if not v['fields']:
                out += ['    if (value.is_null()) return %s{%s::%s{}};' % (nt.name, nt.name, v['name'])]
                continue
            variant = 'variant_%d' % i
            if v['array']:
                out.append('    if (value.is_array()) {')
            else:
                out.append('    {')
            out += ['        %s::%s %s{};' % (nt.name, v['name'], variant),
                    '        if (!zrt::read_record(%s, value, &%s)) return %s{std::move(%s)};'
                    % (variant_record(tables, nt, v), variant, nt.name, variant),
                    '    }']
        out += ['    return std::unexpected(std::string(%s));'
                % c_string('data did not match any variant of untagged enum ' + nt.name), '}']
    out += ['void write_json(zr_json::Writer& w, const %s& value) {' % nt.name,
            '    switch (value.value.index()) {']
    for i, v in enumerate(nt.variants):
        out.append('        case %d: {' % i)
        if v['fields']:
            out.append('            const auto& variant = std::get<%d>(value.value);' % i)
        if nt.tagging == 'external':
            if v['fields']:
                out += ['            w.begin_object();', '            w.key(%s[%d]);' % (tags, i),
                        '            zrt::write_record(w, %s, &variant);' % variant_record(tables, nt, v),
                        '            w.end_object();']
            else:
                out.append('            w.string(%s[%d]);' % (tags, i))
        elif not v['fields']:
            out.append('            w.null();')
        elif v['array']:
            out.append('            w.begin_array();')
            for f in v['fields']:
                needs += tables.closure(f['type'], [])
                out.append('            zrt::write_value(w, %s, &variant.%s);' % (tables.ref(f['type']), cpp_ident(f['name'])))
            out.append('            w.end_array();')
        else:
            out.append('            zrt::write_record(w, %s, &variant);' % variant_record(tables, nt, v))
        out += ['            break;', '        }']
    out += ['    }', '}']
    return out


def io_parts(types, cpp, tables, parts):
    """Each type's code, the part it goes to and each part's shared codecs. The parts are slices
    of the declaration order of about the same size: a type's neighbours there are mostly the
    types it holds, whose containers and special members each part compiles again for itself,
    so slices share far fewer of them than parts of scattered types. A codec goes to the first
    part that names it, a named type's to the part of its reader."""
    made = [type_io(nt, cpp, tables) for nt in generated(types)]
    chunks = [lines for lines, _ in made]
    sizes = [sum(len(l) for l in chunk) for chunk in chunks]
    total, so_far = sum(sizes), 0
    assigned = []
    for size in sizes:
        assigned.append(min(parts - 1, so_far * parts // max(total, 1)))
        so_far += size
    owned = {repr(T('named', nt.name)) for nt in generated(types)}
    codecs = [[] for _ in range(parts)]
    for (_, needs), target in zip(made, assigned):
        for t in needs:
            if repr(t) not in owned:
                owned.add(repr(t))
                codecs[target].append(t)
    declared = [T('named', nt.name) for nt in generated(types)] + [t for part in codecs for t in part]
    return chunks, assigned, codecs, declared


def gen_tables_header(tables, declared):
    """The private header of the reader files: every codec of this schema, declared."""
    guard = tables.ns.upper() + '_TYPES_IO_TABLES_HPP'
    out = ['// Generated from api/ by tools/zr_api_gen.py. Do not edit.',
           '#ifndef %s' % guard, '#define %s' % guard, '', '#include "zr_json/record_table.hpp"', '',
           'namespace %s {' % tables.ns]
    out += ['extern const ::zr_json::table::Codec c_%s;' % tables.mangle(t) for t in declared]
    out += ['}  // namespace %s' % tables.ns, '', '#endif  // %s' % guard]
    return '\n'.join(out) + '\n'


def gen_types_io(types_header, tables, chunks, assigned, codecs, part):
    """The readers and writers of the types assigned to `part`, in declaration order."""
    out = ['// Generated from api/ by tools/zr_api_gen.py. Do not edit.',
           '#include "%s"' % types_header, '', '#include <cstddef>', '',
           '#include "types_io_tables.hpp"', '#include "zr_json/json.hpp"', '',
           '// The member tables name places in records that hold library types: offsetof is exact for',
           '// them (no virtual bases), which the standard leaves to the compiler.',
           '#pragma GCC diagnostic ignored "-Winvalid-offsetof"', '',
           'namespace zrt = ::zr_json::table;', '']
    if any(target == part and any('::zr_lang::' in line for line in chunk) for chunk, target in zip(chunks, assigned)):
        out += ['#include "zr_lang/lang.hpp"', '']
    for chunk, target in zip(chunks, assigned):
        if target == part:
            out += chunk
    if codecs[part]:
        out += ['namespace %s {' % tables.ns] + [tables.definition(t) for t in codecs[part]] + \
               ['}  // namespace %s' % tables.ns]
    return '\n'.join(out) + '\n'


def body_module(c):
    return cpp_module(c['module'])


def body_result(cpp, c):
    value = cpp.type(c['result_type']) if c['result_type'] else None
    if c['fallible']:
        return 'std::expected<%s, ::zorvanta_launcher_lib::error::CmdError>' % (value or 'void')
    return value or 'void'


def body_signature(cpp, c, qualified=False):
    result = body_result(cpp, c)
    if c['kind'] == 'async':
        result = 'boost::asio::awaitable<%s>' % result
        params = ['::zorvanta_launcher_lib::dispatch::CommandContext context']
    else:
        params = ['const ::zorvanta_launcher_lib::dispatch::CommandContext& context']
    params += ['%s %s' % (cpp.type(t), cpp_ident(name)) for name, t in c['args']]
    name = ('::%s::%s' % (body_module(c), c['name'])) if qualified else c['name']
    return '%s %s(%s)' % (result, name, ', '.join(params))


def gen_commands_headers(types, commands, cpp, dispatched_only, types_header, commands_header):
    """{path: text}: the bodies of each command family in a header of its own, which includes
    only the type headers its signatures name, and `commands_header`, which includes them all."""
    folder = os.path.splitext(commands_header)[0]
    families = {}
    for c in commands:
        if dispatched_only and not c['dispatch']:
            continue
        families.setdefault(body_module(c), []).append(c)
    files = {}
    for module, family in families.items():
        named = [t for c in family for t in [t for _, t in c['args']] + [c['result_type']] if t is not None]
        out = ['// Generated from api/ by tools/zr_api_gen.py. Do not edit.',
               '// The body of every command of this family, as the family implements it.',
               '#pragma once', '', '#include <expected>']
        out += sorted({'#include <%s>' % header for c in family for t in [t for _, t in c['args']] +
                       [c['result_type']] if t is not None for header in standard_of(t)}) + ['']
        if any(c['kind'] == 'async' for c in family):
            out += ['#include <boost/asio/awaitable.hpp>', '']
        out += ['#include "dispatch/context.hpp"', '#include "error/cmd_error.hpp"']
        if any(names_language(types, t) for t in named):
            out.append('#include "zr_lang/lang_json.hpp"')
        out += ['#include "%s"' % path for path in headers_of_types(types, types_header, named)]
        out += ['', 'namespace %s {' % module] + [body_signature(cpp, c) + ';' for c in family]
        out.append('}  // namespace %s' % module)
        files[os.path.join(folder, module_file(module))] = '\n'.join(out) + '\n'
    out = ['// Generated from api/ by tools/zr_api_gen.py. Do not edit.',
           '// The body of every command, as its family implements it; a family\'s sources include',
           '// their family\'s header instead.', '#pragma once', '', '#include "zr_lang/lang_json.hpp"']
    out += ['#include "%s"' % path for path in sorted(files)]
    files[commands_header] = '\n'.join(out) + '\n'
    return files


def names_language(types, t):
    """Whether a type expression holds the interface language (declared by zr_lang)."""
    if t.kind == 'named' and types[t.name].external and types[t.name].module == 'zr_lang':
        return True
    return any(names_language(types, a) for a in t.args)


def standard_of(t):
    """The standard headers a type expression needs."""
    found = {'list': ['vector'], 'optional': ['optional'], 'map': ['map', 'string'],
             'prim': ['cstdint', 'string'] if t.name == 'string' else ['cstdint']}.get(t.kind, [])
    for a in t.args:
        found = found + standard_of(a)
    return found


DISPATCH_PARTS = 3


def gen_dispatch(commands, cpp, table_function, header):
    """The dispatcher's table (dispatch_table.cpp) and the thunks, in DISPATCH_PARTS files of
    about the same cost (dispatch_thunks_<n>.cpp): an asynchronous thunk is a coroutine, which
    costs the compiler several times what a plain one does."""
    ns, fn = table_function.rsplit('::', 1)
    dispatched = [c for c in commands if c['dispatch']]
    weights = [3 if c['kind'] == 'async' else 1 for c in dispatched]
    total, so_far, part_of = sum(weights), 0, []
    for weight in weights:
        part_of.append(min(DISPATCH_PARTS - 1, so_far * DISPATCH_PARTS // max(total, 1)))
        so_far += weight
    head = ['// Generated from api/ by tools/zr_api_gen.py. Do not edit.',
            '#include <optional>', '#include <span>', '',
            '#include "%s"' % header,
            '#include "dispatch/arguments.hpp"', '#include "dispatch/dispatcher.hpp"',
            '#include "zr_json/json.hpp"', '#include "zr_json/read_into.hpp"', '']
    parts = [head[:1] + ['// One thunk per dispatched command: read the arguments by key, run the body, answer.'] +
             head[1:] + ['namespace %s::thunks {' % ns, '',
                         'using ::zorvanta_launcher_lib::dispatch::Arguments;',
                         'using ::zorvanta_launcher_lib::dispatch::Call;', '']
             for _ in range(DISPATCH_PARTS)]
    declarations = []
    table = []
    for c, part in zip(dispatched, part_of):
        out = parts[part]
        is_async = c['kind'] == 'async'
        ret = 'co_return' if is_async else 'return'
        thunk = 'run_' + c['name']
        if is_async:
            signature = 'boost::asio::awaitable<void> %s(::zorvanta_launcher_lib::dispatch::Call call)' % thunk
        else:
            signature = 'void %s(const ::zorvanta_launcher_lib::dispatch::Call& call)' % thunk
        declarations.append(signature + ';')
        out.append(signature + ' {')
        body = []
        if c['args']:
            body.append('Arguments args(call, %s);' % c_string(c['name']))
            # Free values keep their keys' order while the arguments are read; the scope ends
            # before the body runs (an asynchronous body may move to another thread).
            body.append('std::optional<zr_json::KeyOrderScope> order_scope(std::in_place, args.key_order());')
        call_args = []
        for name, t in c['args']:
            key = camel(name)
            var = 'arg_' + name
            call_args.append('std::move(%s)' % var)
            if t.kind == 'channel':
                body.append('auto %s_sender = args.channel(%s);' % (var, c_string(key)))
                body.append('if (!%s_sender) %s;' % (var, ret))
                body.append('%s %s{std::move(%s_sender)};' % (cpp.type(t), var, var))
                continue
            body.append('%s %s{};' % (cpp.type(t), var))
            fail = (lambda k: lambda msg: '{ args.fail(%s, %s); %s; }' % (c_string(k), msg, ret))(key)
            if t.kind == 'optional':
                body.append('if (const nlohmann::json* value = args.optional(%s)) {' % c_string(key))
                inner = cpp.fresh('v')
                body.append('    %s %s{};' % (cpp.type(t.args[0]), inner))
                body += cpp.read(t.args[0], '(*value)', inner, fail, 4)
                body.append('    %s = std::move(%s);' % (var, inner))
                body.append('} else if (args.failed()) {')
                body.append('    %s;' % ret)
                body.append('}')
            else:
                body.append('const nlohmann::json* %s_value = args.required(%s);' % (var, c_string(key)))
                body.append('if (%s_value == nullptr) %s;' % (var, ret))
                body += cpp.read(t, '(*%s_value)' % var, var, fail, 0)
        if c['args']:
            body.append('order_scope.reset();')
        body.append('::zorvanta_launcher_lib::dispatch::CommandContext context{call};')
        invocation = '::%s::%s(%s)' % (body_module(c), c['name'], ', '.join(['std::move(context)'] + call_args))
        if is_async:
            # The body's task is made outside the co_await: g++ 12 mis-sizes coroutine frames
            # for temporaries inside a co_await expression.
            body.append('auto task = %s;' % invocation)
            invocation = 'co_await std::move(task)'
        rt = c['result_type']
        if c['fallible']:
            body.append('auto result = %s;' % invocation)
            body.append('if (!result) {')
            body.append('    ::zorvanta_launcher_lib::dispatch::answer_error(call, std::move(result).error());')
            body.append('    %s;' % ret)
            body.append('}')
            if rt is None:
                body.append('::zorvanta_launcher_lib::dispatch::answer_null(call);')
            else:
                body.append('zr_json::Writer w;')
                body += cpp.write(rt, '(*result)', 0)
                body.append('::zorvanta_launcher_lib::dispatch::answer_json(call, std::move(w).text());')
        elif rt is None:
            body.append(invocation + ';')
            body.append('::zorvanta_launcher_lib::dispatch::answer_null(call);')
        else:
            body.append('auto result = %s;' % invocation)
            body.append('zr_json::Writer w;')
            body += cpp.write(rt, 'result', 0)
            body.append('::zorvanta_launcher_lib::dispatch::answer_json(call, std::move(w).text());')
        out += ['    ' + line for line in body]
        out.append('}')
        out.append('')
        if is_async:
            table.append('    {%s, nullptr, &thunks::%s},' % (c_string(c['name']), thunk))
        else:
            table.append('    {%s, &thunks::%s, nullptr},' % (c_string(c['name']), thunk))
    thunk_files = ['\n'.join(part + ['}  // namespace %s::thunks' % ns]) + '\n' for part in parts]
    out = ['// Generated from api/ by tools/zr_api_gen.py. Do not edit.',
           '// The dispatcher\'s table: each command\'s thunk, in dispatch_thunks_<n>.cpp.',
           '#include <span>', '', '#include <boost/asio/awaitable.hpp>', '',
           '#include "dispatch/dispatcher.hpp"', '',
           'namespace %s::thunks {' % ns] + declarations + ['}  // namespace %s::thunks' % ns, '',
           'namespace %s {' % ns, 'namespace {', '']
    out.append('const ::zorvanta_launcher_lib::dispatch::CommandHandler handlers[] = {')
    out += table or ['    {"", nullptr, nullptr},']
    out.append('};')
    out.append('')
    out.append('}  // namespace')
    out.append('std::span<const ::zorvanta_launcher_lib::dispatch::CommandHandler> %s() {' % fn)
    out.append('    return {handlers, %d};' % len(table))
    out.append('}')
    out.append('}  // namespace %s' % ns)
    return '\n'.join(out) + '\n', thunk_files


# ---- Catalogue ----------------------------------------------------------------------------

def doc_lines(doc):
    """Documentation as comment lines keep it: each line after the marker's space."""
    if not doc:
        return ''
    return '\n'.join((' ' + line) if line else '' for line in doc.split('\n'))


def gen_catalogue(types, commands, function, source_root):
    """The catalogue as constant data; catalogue.cpp turns it into entries and descriptions."""
    def type_text(t):
        return repr(t).replace(' ', '')

    fields, variants, named = [], [], []
    ordered = sorted(types.values(), key=lambda n: n.name)

    def add_fields(fs):
        first = len(fields)
        for f in fs:
            fields.append('    {%s, %s, %s, %s},' % (c_string(f['key']), c_string(doc_lines(f['doc'])),
                                                    c_string(type_text(f['type'])), 'true' if f['optional'] or f['has_default'] else 'false'))
        return first, len(fs)

    for nt in ordered:
        form, tag, f0, fn, v0, vn = 'Opaque', '', 0, 0, 0, 0
        if nt.key == CMD_ERROR_KEY:
            form = 'CmdError'
        elif nt.form == 'struct':
            form = 'Struct'
            f0, fn = add_fields(nt.fields)
        elif nt.form in ('enum', 'tagged'):
            form = 'Enum'
            tag = nt.tag if nt.form == 'tagged' else ''
            v0 = len(variants)
            items = nt.words if nt.form == 'enum' else nt.variants
            vn = len(items)
            for v in items:
                vf0, vfn = add_fields(v.get('fields', []))
                variants.append('    {%s, %s, %d, %d},' % (c_string(v['word']), c_string(doc_lines(v['doc'])), vf0, vfn))
        named.append('    {%s, %s, %s, %s, %s, %d, NamedForm::%s, %s, %d, %d, %d, %d},' % (
            c_string(nt.key), c_string(nt.name), c_string(nt.module), c_string(doc_lines(nt.doc)),
            c_string(nt.source), nt.line, form, c_string(tag), f0, fn, v0, vn))
    arguments, entries = [], []
    for c in commands:
        first = len(arguments)
        for name, t in c['args']:
            arguments.append('    {%s, %s},' % (c_string(name), c_string(type_text(t))))
        result = type_text(c['result_type']) if c['result_type'] else ''
        entries.append('    {%s, %s, %d, %d, %s, %s, %s},' % (
            c_string(c['name']), 'true' if c['kind'] == 'async' else 'false', first, len(c['args']),
            c_string(result), 'true' if c['fallible'] else 'false', c_string(doc_lines(c['doc']))))
    ns, fn_name = function.rsplit('::', 1)
    out = ['// Generated from api/ by tools/zr_api_gen.py. Do not edit.',
           '// The catalogue as constant data, in catalogue order; types by bare name, sorted.',
           '#include "catalogue/catalogue_data.hpp"', '',
           'namespace {', '',
           'using namespace ::zorvanta_launcher_lib::catalogue;', '',
           'constexpr FieldData fields[] = {'] + (fields or ['    {"", "", "", false},']) + ['};', '',
           'constexpr VariantData variants[] = {'] + (variants or ['    {"", "", 0, 0},']) + ['};', '',
           'constexpr NamedTypeData named_types[] = {'] + named + ['};', '',
           'constexpr ArgumentData arguments[] = {'] + (arguments or ['    {"", ""},']) + ['};', '',
           'constexpr CommandData commands[] = {'] + entries + ['};', '',
           '}  // namespace', '',
           'namespace %s {' % ns,
           'std::vector<::zorvanta_launcher_lib::catalogue::CommandEntry> %s(' % fn_name,
           '    ::zorvanta_launcher_lib::catalogue::TypeRegistry& registry) {',
           '    return build_catalogue(registry, CatalogueData{{commands, %d}, {arguments, %d}, {named_types, %d},'
           % (len(entries), len(arguments), len(named)),
           '                                                  {variants, %d}, {fields, %d}});' % (len(variants), len(fields)),
           '}',
           '}  // namespace %s' % ns]
    return '\n'.join(out) + '\n'


# ---- TypeScript ---------------------------------------------------------------------------

def ts_type(t, types):
    if t.kind == 'prim':
        return PRIMITIVES[t.name][1]
    if t.kind == 'json':
        return 'unknown'
    if t.kind == 'named':
        return t.name
    if t.kind == 'optional':
        return '%s | null' % ts_type(t.args[0], types)
    if t.kind == 'list':
        inner = ts_type(t.args[0], types)
        return ('(%s)[]' % inner) if ' ' in inner else inner + '[]'
    if t.kind == 'map':
        return 'Partial<{ [key in string]: %s }>' % ts_type(t.args[1], types)
    if t.kind == 'channel':
        return 'Channel<%s>' % ts_type(t.args[0], types)
    raise SchemaError(repr(t))


def ts_doc(doc, indent=''):
    if not doc:
        return []
    lines = doc.replace('*/', '* /').split('\n')
    if len(lines) == 1:
        return [indent + '/** %s */' % lines[0]]
    return [indent + '/**'] + [indent + ' * ' + line if line else indent + ' *' for line in lines] + [indent + ' */']


def ts_fields(fields, types, indent):
    out = []
    for f in fields:
        if f['skip']:
            continue
        out += ts_doc(f['doc'], indent)
        optional = '?' if f['optional'] or f['omit'] or f['has_default'] else ''
        out.append('%s%s%s: %s;' % (indent, f['key'], optional, ts_type(f['type'], types)))
    return out


def gen_ts(types, commands):
    out = ['// Generated from api/ by tools/zr_api_gen.py. Do not edit.',
           '/* eslint-disable */', '',
           'import { invoke, invokeResult, Channel, type Result, type CmdError } from "../bridge/core";', '',
           'export type { CmdError };', '']
    # Only the types the page can meet: those the commands reach.
    reachable, pending = set(), []

    def reach(t):
        if t.kind == 'named' and t.name not in reachable:
            reachable.add(t.name)
            pending.append(t.name)
        for a in t.args:
            reach(a)
    for c in commands:
        for _, t in c['args']:
            reach(t)
        if c['result_type']:
            reach(c['result_type'])
    while pending:
        for name, _ in types[pending.pop()].references():
            reach(T('named', name))
    for nt in sorted(types.values(), key=lambda n: n.name):
        if nt.key == CMD_ERROR_KEY or nt.name not in reachable:
            continue
        out += ts_doc(nt.doc)
        if nt.form == 'struct':
            flat = [f['type'].name for f in nt.fields if f['flatten']]
            out.append('export type %s = %s{' % (nt.name, ''.join(name + ' & ' for name in flat)))
            out += ts_fields([f for f in nt.fields if not f['flatten']], types, '  ')
            out.append('};')
        elif nt.form == 'enum':
            out.append('export type %s = %s;' % (nt.name, ' | '.join(ts_string(w['word']) for w in nt.words)))
        elif nt.form == 'tagged' and nt.tagging != 'internal':
            parts = []
            for v in nt.variants:
                if nt.tagging == 'external' and not v['fields']:
                    parts.append(ts_string(v['word']))
                    continue
                if v['array']:
                    body = '[%s]' % ', '.join(ts_type(f['type'], types) for f in v['fields'])
                else:
                    body = '{ %s }' % '; '.join('%s%s: %s' % (f['key'], '?' if f['optional'] or f['omit'] or f['has_default'] else '',
                                                            ts_type(f['type'], types)) for f in v['fields'])
                parts.append('{ %s: %s }' % (v['word'], body) if nt.tagging == 'external' else body)
            out.append('export type %s =' % nt.name)
            out += ['  | ' + p for p in parts]
            out[-1] += ';'
        elif nt.form == 'tagged':
            parts = []
            for v in nt.variants:
                members = ['%s: %s' % (nt.tag, ts_string(v['word']))]
                members += ['%s%s: %s' % (f['key'], '?' if f['optional'] or f['omit'] or f['has_default'] else '',
                                           ts_type(f['type'], types))
                            for f in v['fields'] if not f['flatten'] and not f['skip']]
                parts.append('{ %s }' % '; '.join(members) +
                             ''.join(' & ' + f['type'].name for f in v['fields'] if f['flatten']))
            out.append('export type %s =' % nt.name)
            out += ['  | ' + p for p in parts]
            out[-1] += ';'
        else:
            out.append('export type %s = unknown;' % nt.name)
        out.append('')
    out.append('export const commands = {')
    for c in commands:
        # Trailing optional arguments may be left out by the page.
        trailing = len(c['args'])
        while trailing > 0 and c['args'][trailing - 1][1].kind == 'optional':
            trailing -= 1
        params = ', '.join('%s%s: %s' % (camel(name), '?' if i >= trailing else '', ts_type(t, types))
                           for i, (name, t) in enumerate(c['args']))
        keys = ', '.join(camel(name) for name, _ in c['args'])
        rt = ts_type(c['result_type'], types) if c['result_type'] else 'null'
        out += ts_doc(c['doc'], '  ')
        if c['fallible']:
            out.append('  %s(%s): Promise<Result<%s>> {' % (camel(c['name']), params, rt))
            out.append('    return invokeResult<%s>(%s, { %s });' % (rt, ts_string(c['name']), keys) if keys else
                       '    return invokeResult<%s>(%s, {});' % (rt, ts_string(c['name'])))
        else:
            out.append('  %s(%s): Promise<%s> {' % (camel(c['name']), params, rt))
            out.append('    return invoke<%s>(%s, { %s });' % (rt, ts_string(c['name']), keys) if keys else
                       '    return invoke<%s>(%s, {});' % (rt, ts_string(c['name'])))
        out.append('  },')
    out.append('};')
    out.append('')
    out.append('export const COMMAND_NAMES = [')
    out += ['  %s,' % ts_string(c['name']) for c in commands]
    out.append('] as const;')
    out.append('')
    out.append('export type CommandName = (typeof COMMAND_NAMES)[number];')
    return '\n'.join(out) + '\n'


# ---- Main -----------------------------------------------------------------------------------

def write_text(path, text):
    """Writes a file whose text changed, and leaves one that did not alone: its users are not
    compiled again for an edit of another part of the schema."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--api', required=True, help='the schema folder (commands/ and types/)')
    parser.add_argument('--root', required=True, help='the source root, for type locations')
    parser.add_argument('--out', help='folder for the C++ outputs')
    parser.add_argument('--catalogue-function', default='zorvanta_launcher_lib::catalogue::command_catalogue')
    parser.add_argument('--table-function', default='zorvanta_launcher_lib::dispatch::command_handlers')
    parser.add_argument('--types-header', default='zr_api/types.hpp')
    parser.add_argument('--commands-header', default='generated/command_bodies.hpp')
    parser.add_argument('--ts', help='write the page bindings here')
    parser.add_argument('--names', help='write every command name, as a C++ array, here')
    parser.add_argument('--check-ts', help='fail when this committed bindings file differs')
    args = parser.parse_args()
    try:
        types, commands = load(args.api, args.root)
        cpp = Cpp(types)
        if args.out:
            for path, text in gen_types_headers(types, cpp, args.types_header).items():
                write_text(os.path.join(args.out, path), text)
            tables = Tables(cpp, args.types_header)
            chunks, assigned, codecs, declared = io_parts(types, cpp, tables, IO_PARTS)
            write_text(os.path.join(args.out, 'types_io_tables.hpp'), gen_tables_header(tables, declared))
            for part in range(IO_PARTS):
                write_text(os.path.join(args.out, 'types_io_%d.cpp' % part),
                           gen_types_io(args.types_header, tables, chunks, assigned, codecs, part))
            for path, text in gen_commands_headers(types, commands, cpp, True, args.types_header,
                                                   args.commands_header).items():
                write_text(os.path.join(args.out, path), text)
            table, thunk_files = gen_dispatch(commands, cpp, args.table_function, args.commands_header)
            write_text(os.path.join(args.out, 'dispatch_table.cpp'), table)
            for part, text in enumerate(thunk_files):
                write_text(os.path.join(args.out, 'dispatch_thunks_%d.cpp' % part), text)
            write_text(os.path.join(args.out, 'catalogue_data.cpp'),
                             gen_catalogue(types, commands, args.catalogue_function, args.root))
        if args.names:
            write_text(args.names, '// Generated from api/ by tools/zr_api_gen.py. Do not edit.\n'
                       'constexpr std::string_view catalogue_names[] = {\n%s};\n'
                       % ''.join('    %s,\n' % c_string(c['name']) for c in commands))
        ts = gen_ts(types, commands)
        if args.ts:
            write_text(args.ts, ts)
        if args.check_ts:
            current = open(args.check_ts, encoding='utf-8').read() if os.path.exists(args.check_ts) else ''
            if current != ts:
                print('%s is not what the schema gives; run the build target zr_api_bindings' % args.check_ts,
                      file=sys.stderr)
                return 1
    except SchemaError as error:
        print('schema: %s' % error, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
