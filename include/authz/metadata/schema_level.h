// SPDX-License-Identifier: Apache-2.0
// SchemaLevel tells which table of the authentication-scheme configuration
// a level object of the "authentication" section fills.
#ifndef AUTHZ_METADATA_SCHEMA_LEVEL_H_
#define AUTHZ_METADATA_SCHEMA_LEVEL_H_

namespace Zeto {
namespace Authz {
namespace Metadata {

enum class SchemaLevel {
  Operations = 0,  // "operations": operation identifiers
  Services = 1,    // "services": interface identifiers
  Packages = 2,    // "packages": dotted prefixes of interface identifiers
};

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METADATA_SCHEMA_LEVEL_H_
