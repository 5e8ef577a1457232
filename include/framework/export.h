// SPDX-License-Identifier: Apache-2.0
// Export macro of the framework stand-in's shared libraries. Everything that
// another library or an application uses carries it; the rest stays hidden.
#ifndef FRAMEWORK_EXPORT_H_
#define FRAMEWORK_EXPORT_H_

#define ZETO_EXPORT __attribute__((visibility("default")))

#endif  // FRAMEWORK_EXPORT_H_
