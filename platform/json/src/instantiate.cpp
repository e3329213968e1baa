#include <nlohmann/json.hpp>

// The one instantiation of the document type; every other file sees it as extern.
template class nlohmann::basic_json<>;
