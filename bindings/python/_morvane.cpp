// morvane._morvane: the Python surface of the library. Three functions, each
// a thin wrapper around one entry point: bind and convert the arguments, call
// the core, hand back its text or raise ValueError with its message.
//
// Written against the limited API so that one abi3 binary serves every
// CPython from 3.10 on. The argument binding is done here, by hand, because
// its TypeError texts are part of the module's interface.

#include <Python.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "morvane/morvane.h"

namespace {

// ---- Parameters -------------------------------------------------------------

constexpr int MAX_PARAMS = 8;
constexpr int REQUIRED = 2;  // `input` and `input_format`

struct Signature {
  const char* function;  // "process()"
  const char* const* names;
  int count;
};

constexpr const char* PROCESS_PARAMS[] = {"input", "input_format", "pipeline", "ngram_size", "outlier_threshold",
                                          "depth", "budget",       "format"};
constexpr const char* DISCOVER_PARAMS[] = {"input", "input_format", "format"};
constexpr const char* COST_PREVIEW_PARAMS[] = {"input", "input_format", "pipeline", "ngram_size", "outlier_threshold",
                                               "depth", "format"};

constexpr Signature PROCESS_SIG{"process()", PROCESS_PARAMS, 8};
constexpr Signature DISCOVER_SIG{"discover()", DISCOVER_PARAMS, 3};
constexpr Signature COST_PREVIEW_SIG{"cost_preview()", COST_PREVIEW_PARAMS, 7};

// Borrowed references, one per parameter; nullptr for an omitted argument.
struct Bound {
  PyObject* args[MAX_PARAMS] = {};
};

// 'a'; 'a' and 'b'; 'a', 'b', and 'c'.
std::string quoted_list(const char* const* names, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += count == 2 ? " and " : (i + 1 == count ? ", and " : ", ");
    out += '\'';
    out += names[i];
    out += '\'';
  }
  return out;
}

// Fills `bound` from a fast call. Raises TypeError and returns false on a
// binding failure: surplus positional arguments first, then the keywords in
// the order given, then the missing required parameters.
bool bind(const Signature& sig, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Bound& bound) {
  if (nargs > sig.count) {
    PyErr_Format(PyExc_TypeError, "%s takes from %d to %d positional arguments but %zd %s given", sig.function,
                 REQUIRED, sig.count, nargs, nargs == 1 ? "was" : "were");
    return false;
  }
  for (Py_ssize_t i = 0; i < nargs; ++i) bound.args[i] = args[i];
  if (kwnames != nullptr) {
    Py_ssize_t nkw = PyTuple_Size(kwnames);
    if (nkw < 0) return false;
    for (Py_ssize_t k = 0; k < nkw; ++k) {
      PyObject* name = PyTuple_GetItem(kwnames, k);
      if (name == nullptr) return false;
      int param = -1;
      for (int p = 0; p < sig.count; ++p) {
        if (PyUnicode_CompareWithASCIIString(name, sig.names[p]) == 0) {
          param = p;
          break;
        }
      }
      if (PyErr_Occurred()) return false;
      if (param < 0) {
        PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%U'", sig.function, name);
        return false;
      }
      if (bound.args[param] != nullptr) {
        PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%s'", sig.function, sig.names[param]);
        return false;
      }
      bound.args[param] = args[nargs + k];
    }
  }
  const char* missing[REQUIRED];
  int nmissing = 0;
  for (int p = 0; p < REQUIRED; ++p) {
    if (bound.args[p] == nullptr) missing[nmissing++] = sig.names[p];
  }
  if (nmissing > 0) {
    std::string list = quoted_list(missing, nmissing);
    PyErr_Format(PyExc_TypeError, "%s missing %d required positional %s: %s", sig.function, nmissing,
                 nmissing == 1 ? "argument" : "arguments", list.c_str());
    return false;
  }
  return true;
}

// ---- Conversions --------------------------------------------------------------

// Re-raises a pending exception that is exactly TypeError (no subclass) as
// TypeError("argument '<name>': <text>"), carrying its __cause__ over. Any
// other exception stays as it is.
void wrap_type_error(const char* name) {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (type != PyExc_TypeError || value == nullptr) {
    PyErr_Restore(type, value, traceback);
    return;
  }
  PyObject* cause = PyException_GetCause(value);
  PyObject* text = PyObject_Str(value);
  Py_DECREF(type);
  Py_DECREF(value);
  Py_XDECREF(traceback);
  if (text == nullptr) {
    Py_XDECREF(cause);
    return;
  }
  PyErr_Format(PyExc_TypeError, "argument '%s': %U", name, text);
  Py_DECREF(text);
  if (cause == nullptr) return;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value != nullptr)
    PyException_SetCause(value, cause);  // steals `cause`
  else
    Py_DECREF(cause);
  PyErr_Restore(type, value, traceback);
}

// A `str` (or subclass) as a view of its UTF-8 form, which lives as long as
// the object.
bool to_text(PyObject* obj, const char* name, std::string_view& out) {
  if (!PyUnicode_Check(obj)) {
    // A metaclass can make `__name__` anything, or make it raise; %S copes
    // with a name that is no str.
    PyObject* type_name = PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(obj)), "__name__");
    if (type_name != nullptr) {
      PyErr_Format(PyExc_TypeError, "'%S' object cannot be converted to a string", type_name);
      Py_DECREF(type_name);
    }
    wrap_type_error(name);
    return false;
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(obj, &size);
  if (data == nullptr) return false;  // UnicodeEncodeError, unchanged
  out = std::string_view(data, static_cast<std::size_t>(size));
  return true;
}

bool to_size(PyObject* obj, const char* name, std::uint64_t& out) {
  PyObject* index = PyNumber_Index(obj);
  if (index == nullptr) {
    wrap_type_error(name);
    return false;
  }
  unsigned long long value = PyLong_AsUnsignedLongLong(index);
  Py_DECREF(index);
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    wrap_type_error(name);  // OverflowError passes through unchanged
    return false;
  }
  out = value;
  return true;
}

bool to_double(PyObject* obj, const char* name, double& out) {
  double value = PyFloat_AsDouble(obj);
  if (value == -1.0 && PyErr_Occurred()) {
    wrap_type_error(name);
    return false;
  }
  out = value;
  return true;
}

// The converted arguments of one call. Text views point into the argument
// objects, which the caller holds for the whole call.
struct Arguments {
  std::string_view input;
  std::string_view input_format;
  std::optional<std::string_view> pipeline;
  std::uint64_t ngram_size = 2;
  double outlier_threshold = 0.0;
  std::uint64_t depth = 1;
  std::optional<std::uint64_t> budget;
  std::string_view format = "json";
};

// Converts the bound arguments in parameter order; the first failure is
// raised and nothing after it is converted.
bool convert(const Signature& sig, const Bound& bound, Arguments& out) {
  for (int p = 0; p < sig.count; ++p) {
    PyObject* obj = bound.args[p];
    if (obj == nullptr) continue;  // omitted: the default, unconverted
    std::string_view param = sig.names[p];
    const char* name = sig.names[p];
    bool ok = true;
    if (param == "input") {
      ok = to_text(obj, name, out.input);
    } else if (param == "input_format") {
      ok = to_text(obj, name, out.input_format);
    } else if (param == "format") {
      ok = to_text(obj, name, out.format);
    } else if (param == "pipeline") {
      if (obj != Py_None) {
        std::string_view text;
        ok = to_text(obj, name, text);
        out.pipeline = text;
      }
    } else if (param == "ngram_size") {
      ok = to_size(obj, name, out.ngram_size);
    } else if (param == "depth") {
      ok = to_size(obj, name, out.depth);
    } else if (param == "budget") {
      if (obj != Py_None) {
        std::uint64_t n = 0;
        ok = to_size(obj, name, n);
        out.budget = n;
      }
    } else if (param == "outlier_threshold") {
      ok = to_double(obj, name, out.outlier_threshold);
    }
    if (!ok) return false;
  }
  return true;
}

// ---- Calls into the core ------------------------------------------------------

// Raised for an internal failure of the core. Derived from BaseException so
// that a plain `except Exception` does not swallow a broken invariant.
PyObject* internal_error_type = nullptr;

PyObject* to_python(const morvane::Result<std::string>& result) {
  if (!result.ok()) {
    const std::string& message = result.error();
    PyObject* text = PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size()));
    if (text != nullptr) {
      PyErr_SetObject(PyExc_ValueError, text);
      Py_DECREF(text);
    }
    return nullptr;
  }
  const std::string& value = result.value();
  return PyUnicode_FromStringAndSize(value.data(), static_cast<Py_ssize_t>(value.size()));
}

// A C++ exception carries no place of its own, so the notice names the call
// and the place where the exception was caught.
void report_internal_failure(const char* function, const char* what,
                             std::source_location where = std::source_location::current()) {
  std::fprintf(stderr, "morvane: internal failure in %s: %s (caught at %s:%u)\n", function, what, where.file_name(),
               static_cast<unsigned>(where.line()));
  std::fflush(stderr);
  PyErr_SetString(internal_error_type, what);
}

// Runs `body` and turns a C++ exception into a Python one: std::bad_alloc
// into MemoryError, anything else into the internal failure type.
template <class Body>
PyObject* guarded(const char* function, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  } catch (const std::exception& e) {
    report_internal_failure(function, e.what());
  } catch (...) {
    report_internal_failure(function, "unknown exception");
  }
  return nullptr;
}

morvane::ProcessOptions make_options(const Arguments& a, morvane::InputFormat input_format) {
  morvane::ProcessOptions options;
  options.budget = a.budget;
  if (a.pipeline) options.pipeline = std::string(*a.pipeline);
  options.input_format = std::move(input_format);
  options.ngram_size = a.ngram_size;
  options.outlier_threshold = a.outlier_threshold;
  options.depth = a.depth;
  return options;
}

// A thread's first C++ exception sets up the runtime's per-thread exception
// record. For a library loaded at run time, as libstdc++ is here, the C
// library allocates that thread-local storage on first use and ends the
// process when it cannot, so a std::bad_alloc thrown once memory is gone
// would end the interpreter instead of raising MemoryError. Every call asks
// for the record before its work, while memory is still there: a call can
// come from any thread, and each thread has a record of its own.
void touch_exception_record() {
  // uncaught_exceptions() is declared pure: the volatile store keeps the call.
  volatile int in_flight = std::uncaught_exceptions();
  (void)in_flight;
}

enum class Service { Process, Discover, CostPreview };

PyObject* call(Service service, const Signature& sig, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  touch_exception_record();
  return guarded(sig.function, [&]() -> PyObject* {
    Bound bound;
    if (!bind(sig, args, nargs, kwnames, bound)) return nullptr;
    Arguments a;
    if (!convert(sig, bound, a)) return nullptr;
    auto input_format = morvane::input_format_from_str(a.input_format);
    if (!input_format.ok()) return to_python(std::move(input_format).take_error());
    switch (service) {
      case Service::Process:
        return to_python(morvane::process(a.input, make_options(a, std::move(input_format).value()), a.format));
      case Service::Discover: return to_python(morvane::discover_formatted(a.input, input_format.value(), a.format));
      case Service::CostPreview: {
        a.budget.reset();
        return to_python(
            morvane::cost_preview_formatted(a.input, make_options(a, std::move(input_format).value()), a.format));
      }
    }
    return nullptr;
  });
}

PyObject* py_process(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return call(Service::Process, PROCESS_SIG, args, nargs, kwnames);
}

PyObject* py_discover(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return call(Service::Discover, DISCOVER_SIG, args, nargs, kwnames);
}

PyObject* py_cost_preview(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return call(Service::CostPreview, COST_PREVIEW_SIG, args, nargs, kwnames);
}

// ---- Module -------------------------------------------------------------------

constexpr const char PROCESS_DOC[] =
    "process(input, input_format, pipeline=None, ngram_size=2, outlier_threshold=0.0, depth=1, "
    "budget=None, format=\"json\")\n"
    "--\n"
    "\n"
    "Run an analysis on text or JSON input.\n"
    "\n"
    "Returns a JSON string conforming to output-schema.json.\n"
    "\n"
    "Args:\n"
    "    input: Text or JSON content to analyze.\n"
    "    input_format: Input format \u2014 \"json\", \"line\", or \"block\". Required.\n"
    "    pipeline: Optional pipeline expression (e.g. \"del(.x) | schemas\").\n"
    "              The terminal verb selects the algorithm.\n"
    "    ngram_size: N-gram size for the 'outliers' verb.\n"
    "    outlier_threshold: Outlier threshold for 'outliers' (0.0 = auto-detect).\n"
    "    depth: Nesting depth for the 'subtree' verb.\n"
    "    budget: Maximum output lines. Most important groups shown first.\n"
    "    format: Output format \u2014 \"json\" or \"markdown\".";

constexpr const char DISCOVER_DOC[] =
    "discover(input, input_format, format=\"json\")\n"
    "--\n"
    "\n"
    "Run structural discovery on text or JSON input.\n"
    "\n"
    "Returns either a JSON string (DiscoverOutput) or a markdown table.\n"
    "\n"
    "Args:\n"
    "    input: Text or JSON content to discover.\n"
    "    input_format: Input format \u2014 \"json\", \"line\", or \"block\". Required.\n"
    "    format: Output format \u2014 \"json\" or \"markdown\".";

constexpr const char COST_PREVIEW_DOC[] =
    "cost_preview(input, input_format, pipeline=None, ngram_size=2, outlier_threshold=0.0, "
    "depth=1, format=\"json\")\n"
    "--\n"
    "\n"
    "Run full analysis then return a field-level token cost breakdown.\n"
    "\n"
    "Returns either a JSON string (CostPreviewOutput) or a markdown table.\n"
    "\n"
    "Args:\n"
    "    input: Text or JSON content to analyze.\n"
    "    input_format: Input format \u2014 \"json\", \"line\", or \"block\". Required.\n"
    "    pipeline: Optional pipeline expression (e.g. \"del(.x) | schemas\").\n"
    "    ngram_size: N-gram size for the 'outliers' verb.\n"
    "    outlier_threshold: Outlier threshold for 'outliers' (0.0 = auto-detect).\n"
    "    depth: Nesting depth for the 'subtree' verb.\n"
    "    format: Output format \u2014 \"json\" or \"markdown\".";

// The function records must outlive the module: the functions point at them.
PyMethodDef FUNCTIONS[] = {
    {"process", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(py_process)), METH_FASTCALL | METH_KEYWORDS,
     PROCESS_DOC},
    {"discover", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(py_discover)),
     METH_FASTCALL | METH_KEYWORDS, DISCOVER_DOC},
    {"cost_preview", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(py_cost_preview)),
     METH_FASTCALL | METH_KEYWORDS, COST_PREVIEW_DOC},
};

PyModuleDef MODULE_DEF = {
    PyModuleDef_HEAD_INIT, "_morvane", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

constexpr std::int64_t NO_INTERPRETER = -1;
std::atomic<std::int64_t> first_interpreter{NO_INTERPRETER};
PyObject* module_object = nullptr;

// Creates the function bound to `module`, appends its name to `__all__` and
// sets it as the module attribute of that name.
bool add_function(PyObject* module, PyMethodDef* def) {
  PyObject* module_name = PyModule_GetNameObject(module);
  if (module_name == nullptr) return false;
  PyObject* function = PyCMethod_New(def, module, module_name, nullptr);
  Py_DECREF(module_name);
  if (function == nullptr) return false;
  bool ok = false;
  PyObject* name = PyObject_GetAttrString(function, "__name__");
  PyObject* all = nullptr;
  if (name != nullptr && !PyUnicode_Check(name)) {
    PyErr_SetString(PyExc_TypeError, "function __name__ is not a str");
  } else if (name != nullptr) {
    all = PyObject_GetAttrString(module, "__all__");
    if (all == nullptr && PyErr_ExceptionMatches(PyExc_AttributeError)) {
      PyErr_Clear();
      all = PyList_New(0);
      if (all != nullptr && PyObject_SetAttrString(module, "__all__", all) < 0) Py_CLEAR(all);
    }
    ok = all != nullptr && PyList_Append(all, name) == 0 && PyObject_SetAttr(module, name, function) == 0;
  }
  Py_XDECREF(all);
  Py_XDECREF(name);
  Py_DECREF(function);
  return ok;
}

PyObject* init_module() {
  PyInterpreterState* state = PyInterpreterState_Get();
  std::int64_t id = PyInterpreterState_GetID(state);
  if (id < 0) return nullptr;
  std::int64_t expected = NO_INTERPRETER;
  if (!first_interpreter.compare_exchange_strong(expected, id) && expected != id) {
    PyErr_SetString(PyExc_ImportError,
                    "morvane._morvane does not support sub-interpreters: it can be imported "
                    "only in the interpreter that first loaded it");
    return nullptr;
  }
  if (module_object != nullptr) {
    Py_INCREF(module_object);
    return module_object;
  }
  if (internal_error_type == nullptr) {
    internal_error_type = PyErr_NewException("morvane._morvane.InternalError", PyExc_BaseException, nullptr);
    if (internal_error_type == nullptr) return nullptr;
  }
  PyObject* module = PyModule_Create(&MODULE_DEF);
  if (module == nullptr) return nullptr;
  for (PyMethodDef& def : FUNCTIONS) {
    if (!add_function(module, &def)) {
      Py_DECREF(module);
      return nullptr;
    }
  }
  module_object = module;
  Py_INCREF(module_object);  // the cache's own reference
  return module;
}

}  // namespace

PyMODINIT_FUNC PyInit__morvane(void) {
  try {
    return init_module();
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  } catch (const std::exception& e) {
    if (internal_error_type == nullptr) {
      PyErr_SetString(PyExc_SystemError, e.what());
      return nullptr;
    }
    report_internal_failure("PyInit__morvane", e.what());
  }
  return nullptr;
}
