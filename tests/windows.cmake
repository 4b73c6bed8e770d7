# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
