"""The C prototypes of the exports, the HungarianProblem record and the
status codes of the sparse-graph entry points."""

import ctypes

import numpy as np

c_int32 = ctypes.c_int32
c_double = ctypes.c_double
P_int32 = ctypes.POINTER(ctypes.c_int32)
P_double = ctypes.POINTER(ctypes.c_double)


class HungarianProblem(ctypes.Structure):
    """Record of an n x n assignment problem, in the header's field order.

    ``hungarian_init`` hangs ``rows`` row arrays on ``cost`` and
    ``assignment``; the record owns them until ``hungarian_free``.
    """

    _fields_ = [
        ("rows", c_int32),
        ("cols", c_int32),
        ("cost", ctypes.POINTER(P_int32)),
        ("assignment", ctypes.POINTER(P_int32)),
    ]

    def _matrix(self, rows_pointer):
        if not rows_pointer:
            raise ValueError("the record holds no matrix (not initialised, or freed)")
        out = np.empty((self.rows, self.cols), dtype=np.int32)
        for i in range(self.rows):
            out[i] = np.ctypeslib.as_array(rows_pointer[i], shape=(self.cols,))
        return out

    def cost_array(self) -> np.ndarray:
        """Copy of the working (after solving: reduced) costs.

        Returns
        -------
        numpy.ndarray of int32, shape (rows, cols)

        Raises
        ------
        ValueError
            When the record holds no matrix (not initialised, or freed).
        """
        return self._matrix(self.cost)

    def assignment_array(self) -> np.ndarray:
        """Copy of the assignment matrix: 1 at the chosen cell of each row.

        Returns
        -------
        numpy.ndarray of int32, shape (rows, cols)

        Raises
        ------
        ValueError
            When the record holds no matrix (not initialised, or freed).
        """
        return self._matrix(self.assignment)


P_problem = ctypes.POINTER(HungarianProblem)

# name -> (restype, argtypes), exactly as declared in include/quorvex.h.
PROTOTYPES = {
    # host entry points: every argument by pointer
    "getConnex": (None, (P_double, P_int32, P_int32, P_int32)),
    "dijkstra": (None, (P_double, P_int32, P_int32, P_double)),
    "rand_hclust": (None, (P_double, P_int32, P_double, P_int32)),
    "rand_hclust_seeded": (None, (P_double, P_int32, P_double, P_int32, P_int32)),
    "estimK_RML": (None, (P_double, P_double, P_int32, P_int32, P_int32, P_int32,
                          P_double, P_int32)),
    "getOptAssign": (None, (P_int32, P_int32, P_int32, P_int32, P_int32, P_int32)),
    "estimK_RML_rows": (None, (P_double, P_double, P_int32, P_int32, P_int32, P_int32,
                               P_double, P_int32, P_int32, P_int32, P_int32)),
    "estimK_RML_index_size": (None, (P_int32, P_int32, P_int32, P_double, P_int32)),
    "estimK_RML_index_build": (None, (P_double, P_int32, P_int32, P_int32, P_int32, P_double,
                                      P_double, P_int32)),
    "estimK_RML_index_part": (None, (P_int32, P_int32, P_int32, P_int32, P_int32, P_double,
                                     P_double, P_int32)),
    "estimK_RML_index_seal": (None, (P_double, P_int32, P_int32, P_int32, P_double, P_double,
                                     P_int32)),
    "estimK_RML_index_rows": (None, (P_double, P_double, P_int32, P_int32, P_int32, P_int32,
                                     P_double, P_double, P_double, P_int32, P_int32, P_int32,
                                     P_int32, P_int32)),
    "getConnexSparse": (None, (P_int32, P_int32, P_double, P_int32, P_int32, P_int32, P_int32)),
    "weakComponentsSparse": (None, (P_int32, P_int32, P_double, P_int32, P_int32, P_int32)),
    "dijkstraSparse": (None, (P_int32, P_int32, P_double, P_int32, P_int32, P_double, P_int32)),
    "solveAssignment": (None, (P_double, P_int32, P_int32, P_int32, P_int32, P_int32)),
    "rand_hclust_condensed": (None, (P_double, P_int32, P_double, P_int32, P_int32, P_int32)),
    "rand_hclust_seeded_status": (None, (P_double, P_int32, P_double, P_int32, P_int32, P_int32)),
    "strongComponentsSparse": (None, (P_int32, P_int32, P_double, P_int32, P_int32, P_int32)),
    "dijkstraSparseSources": (None, (P_int32, P_int32, P_double, P_int32, P_int32, P_int32,
                                     P_double, P_double, P_int32, P_int32)),
    "getConnexStatus": (None, (P_double, P_int32, P_int32, P_int32, P_int32)),
    "dijkstraStatus": (None, (P_double, P_int32, P_int32, P_double, P_int32)),
    "getOptAssignStatus": (None, (P_int32, P_int32, P_int32, P_int32, P_int32, P_int32, P_int32)),
    # direct routines: counts and positions by value
    "checkZero": (c_int32, (P_int32, c_int32)),
    "weakConnexSym": (None, (P_double, c_int32, P_int32)),
    "expand": (None, (P_double, c_int32, P_int32, c_int32)),
    "weakConnexAssym": (None, (P_double, c_int32, P_int32)),
    "hungarian_init": (None, (P_problem, P_int32, c_int32, c_int32, c_int32)),
    "hungarian_solve": (None, (P_problem,)),
    "hungarian_free": (None, (P_problem,)),
    "partitionner": (c_int32, (P_double, P_int32, c_int32, c_int32)),
    "quickSort": (None, (P_double, P_int32, c_int32, c_int32)),
}

EXPORTS = tuple(sorted(PROTOTYPES))


def storage_failure(export, size):
    """The error for a call that wrote QUORVEX_STATUS_OUT_OF_MEMORY (or, for
    an export without a status, left its outputs unwritten)."""
    return MemoryError(f"{export} could not obtain its working storage ({size}); "
                       f"its outputs were not written")


# The codes that the sparse-graph entry points write to *status, as the
# header names them.
STATUS_OK = 0
STATUS_NAMES = {
    1: "QUORVEX_STATUS_NEGATIVE_N",
    2: "QUORVEX_STATUS_FIRST_OFFSET",
    3: "QUORVEX_STATUS_DECREASING_OFFSETS",
    4: "QUORVEX_STATUS_COLUMN_OUT_OF_RANGE",
    5: "QUORVEX_STATUS_COLUMNS_UNSORTED",
    6: "QUORVEX_STATUS_SOURCE_OUT_OF_RANGE",
    7: "QUORVEX_STATUS_OUT_OF_MEMORY",
    8: "QUORVEX_STATUS_DIMENSION",
    9: "QUORVEX_STATUS_NEIGHBOUR_COUNTS",
    10: "QUORVEX_STATUS_ANGLE",
    11: "QUORVEX_STATUS_ROW_RANGE",
    12: "QUORVEX_STATUS_POINT_NOT_FINITE",
    15: "QUORVEX_STATUS_FAILED_CHECK",
    16: "QUORVEX_STATUS_LIMIT",
    17: "QUORVEX_STATUS_TOO_LARGE",
    18: "QUORVEX_STATUS_INDEX_MISMATCH",
    19: "QUORVEX_STATUS_INDEX_CORRUPT",
}
# The codes of solveAssignment besides 0, 1 and 7.
STATUS_NAMES.update({
    13: "QUORVEX_STATUS_INVALID_COST",
    14: "QUORVEX_STATUS_INFEASIBLE",
    15: "QUORVEX_STATUS_FAILED_CHECK",
})
STATUS_INVALID_COST = 13
STATUS_INFEASIBLE = 14
STATUS_FAILED_CHECK = 15
STATUS_OUT_OF_MEMORY = 7
STATUS_FAILED_CHECK = 15
# The exports that read no compressed rows: any refusal of theirs is of
# arguments this side checked first.
_ARGUMENT_CHECKERS = ("estimK_RML_rows", "rand_hclust_condensed", "rand_hclust_seeded_status",
                      "getConnexStatus", "dijkstraStatus", "getOptAssignStatus")
# Written before a call; the library always overwrites it.
STATUS_UNWRITTEN = -1


def status_error(export, code, size):
    """The error for a call that wrote ``code`` to its status, or None for
    success.

    The wrappers check every argument first and hand the library canonical
    compressed rows, so every code but the storage one means a fault on this
    side of the boundary (or a matrix whose index arrays were altered behind
    SciPy's back); it is reported as such rather than as the caller's input.
    """
    if code == STATUS_OK:
        return None
    if code == STATUS_OUT_OF_MEMORY:
        return storage_failure(export, size)
    if code == STATUS_UNWRITTEN:
        return RuntimeError(f"{export} returned without writing its status; the loaded "
                            f"library does not behave as its header states")
    if code == STATUS_FAILED_CHECK:
        return RuntimeError(f"{export}: the assignment solver's result failed its optimality "
                            f"self-check; nothing was written (a fault in quorvex, please report it)")
    name = STATUS_NAMES.get(code, "an unknown code")
    if code in (18, 19):
        return RuntimeError(f"{export} refused the index it was given with status {code} ({name}): "
                            f"the index was built for another cloud or changed since, a fault in "
                            f"quorvex or in the code that handed it over")
    if export in _ARGUMENT_CHECKERS or export.startswith("estimK_RML"):
        return RuntimeError(f"{export} refused its arguments with status {code} ({name}), "
                            f"although they were checked first: a fault in quorvex")
    return RuntimeError(
        f"{export} refused the compressed rows it was given with status {code} ({name}), "
        f"although they were checked and made canonical first: a fault in quorvex, or a "
        f"scipy.sparse matrix whose indptr or indices were changed after it was built")


def doubles(array):
    """Pointer to the first element of a C-contiguous float64 array."""
    return array.ctypes.data_as(P_double)


def int32s(array):
    """Pointer to the first element of a C-contiguous int32 array."""
    return array.ctypes.data_as(P_int32)


def int32_scalar(value):
    """A scalar passed by pointer, as the host entry points take it."""
    return ctypes.byref(c_int32(value))


def double_scalar(value):
    """A real scalar passed by pointer."""
    return ctypes.byref(c_double(value))
