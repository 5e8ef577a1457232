// SPDX-License-Identifier: Apache-2.0
// Export macro of the message library: its compiled functions carry it;
// everything else stays hidden.
#ifndef MESSAGES_EXPORT_H_
#define MESSAGES_EXPORT_H_

#define MESSAGES_EXPORT __attribute__((visibility("default")))

#endif  // MESSAGES_EXPORT_H_
