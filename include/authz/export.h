// SPDX-License-Identifier: Apache-2.0
// Export macro of libzeto-authz: compiled functions and classes with virtual
// operations that applications use carry it; everything else stays hidden.
#ifndef AUTHZ_EXPORT_H_
#define AUTHZ_EXPORT_H_

#define AUTHZ_EXPORT __attribute__((visibility("default")))

#endif  // AUTHZ_EXPORT_H_
