"""Component labelling and shortest paths on a dense or scipy.sparse matrix."""

from __future__ import annotations

import ctypes
import warnings
from typing import Optional, Tuple

import numpy as np
from numpy.typing import ArrayLike

from . import _csr, _sparse_graph
from . import _validate as check
from ._abi import STATUS_UNWRITTEN, doubles, int32_scalar, int32s, status_error
from ._loader import lib
from ._progress import Progress, flag
from . import _dask
from ._threads import checked_n_jobs, run_each, worker_count

# scipy.sparse.csgraph's marker for "no predecessor".
NO_PREDECESSOR = -9999

_SWEEP = 1
_PROPAGATION = 0

_SPARSE_NOTE = """A scipy.sparse matrix or array of any format is not densified: it is
    brought to canonical CSR with int32 indices (duplicates summed, as
    SciPy's canonical form sums them; csgraph instead takes the smallest of
    duplicates in a non-canonical CSR) and read by the library's
    compressed-row export, {export}. A canonical float64 CSR matrix with int32
    indices, such as ``neighbour_graph`` returns, goes in without a copy;
    any other is copied once (12 bytes per stored entry, 4 per node).
    Explicit zeros are refused, since csgraph counts them as edges and the
    library reads a stored 0.0 as none. Up to 2**31 - 1 nodes and 2**31 - 1
    stored entries."""


def _graph(name, value, finite_edges=False, loops_matter=False):
    """(Rows, None) for a scipy.sparse matrix, (None, (dense, n)) otherwise."""
    if check.is_sparse(value):
        return _csr.canonical_rows(name, value), None
    if np.ma.isMaskedArray(value):
        value = _masked_graph(name, value, finite_edges, loops_matter)
    return None, check.square_matrix(name, value)


def _masked_graph(name, value, finite_edges, loops_matter):
    """A masked matrix as these functions can read it: masked entries are no
    edges (0.0), which is csgraph's reading, as long as every unmasked entry
    is one here too. A loop changes no component and no distance, so the
    diagonal is only checked where loops matter."""
    array, _ = check.square_array(name, np.ma.getdata(value))
    shown = ~np.ma.getmaskarray(value)
    checked = shown
    if not loops_matter:
        checked = shown.copy()
        np.fill_diagonal(checked, False)
    if np.any(checked & (array == 0)):
        raise ValueError(
            f"{name} is a masked array with unmasked zeros: csgraph counts every unmasked "
            f"entry as an edge, zeros included, and the library reads 0.0 as no edge, so no "
            f"matrix it reads can say so; store a positive weight there or mask the entry")
    if finite_edges and not np.all(np.isfinite(array[checked])):
        raise ValueError(
            f"{name} is a masked array with unmasked NaN or infinite entries: csgraph counts "
            f"them as edges, components reads them as none; mask them or store a finite weight")
    return np.where(shown, array, 0.0)


def _raise_for(export, status, size):
    error = status_error(export, status.value, size)
    if error is not None:
        raise error


def _labels(matrix, n, method):
    labels = np.zeros(n, dtype=np.int32)
    if n:
        status = ctypes.c_int32(STATUS_UNWRITTEN)
        lib().getConnexStatus(doubles(matrix), int32_scalar(n), int32_scalar(method), int32s(labels),
                              ctypes.byref(status))
        _raise_for("getConnexStatus", status, f"O(n) at n = {n}")
    return labels


def _dense_weak_labels(matrix, n):
    """1 + the smallest node of each weak component, by the sweep method."""
    edges = matrix != 0.0
    # csgraph reads a dense NaN or infinity as "no edge" (a stored one of a
    # sparse matrix stays an edge); the library would take it for one.
    finite = np.isfinite(matrix)
    if not finite.all():
        edges &= finite
        matrix = edges.astype(np.float64)
    del finite
    if not np.array_equal(edges, edges.T):
        # The sweep method follows an edge only from rows already in the
        # component into later columns; on the symmetrised pattern that is
        # every edge, in either direction.
        matrix = (edges | edges.T).astype(np.float64)
    del edges
    return _labels(matrix, n, _SWEEP)


def components(adjacency: ArrayLike, *, directed: bool = True,
               connection: str = "weak") -> Tuple[int, np.ndarray]:
    """Weakly or strongly connected components of an n x n adjacency matrix.

    Parameters
    ----------
    adjacency : array_like or scipy.sparse matrix, shape (n, n)
        An entry of a dense matrix is an edge when it is finite and not
        equal to 0.0 (NaN, infinities and -0.0 are no edges, as in csgraph,
        which also drops entries within 1e-8 of 0 that this function keeps;
        use ``quorvex.csgraph.connected_components`` for csgraph's
        reading). Every entry stored in a sparse matrix is one (NaN and
        infinities included). A masked array's masked entries are no edges
        and its unmasked entries off the diagonal must be edges (see
        Raises).
    directed : bool, default True
        Whether entry (i, j) is an edge from i to j only; False reads every
        edge both ways. The direction plays no part in weak components.
    connection : {{"weak", "strong"}}, default "weak"
        "strong": two nodes share a component when each reaches the other
        along the edges' directions (with ``directed=False``, the weak
        components).

    Returns
    -------
    n_components : int
    labels : numpy.ndarray of int32, shape (n,)
        Labels 0 .. n_components - 1, numbered in the order of each
        component's smallest node, which is csgraph's numbering of weak
        components on the same edges (csgraph numbers strong ones in an
        order of its own).

    Raises
    ------
    ValueError
        For a ``connection`` other than "weak" and "strong"; a matrix that
        is not square, not real
        or too large (n*n must be below 2**31 for dense input); explicit
        zeros stored in a sparse matrix; a masked array with unmasked
        zeros, NaN or infinities off the diagonal (csgraph counts every
        unmasked entry as an edge, these functions cannot).
    MemoryError
        When the library cannot obtain its working storage.

    Notes
    -----
    Dense input goes to getConnex's sweep method: passes of O(n**2) over
    the matrix, an n x n bool pattern, and, when the pattern is not
    symmetric, another n x n float64 matrix (8 n**2 bytes), the symmetrised
    one.

    Strong components of dense input go to strongComponentsSparse on the
    matrix's edges as compressed rows (an O(n**2) scan, 4 bytes per edge).

    {sparse} Time and memory are O(n + m) for m stored
    entries: the library's 8 bytes per node, and 12 per node for the
    labels and their numbering. Strong components come from
    strongComponentsSparse.

    Examples
    --------
    >>> import numpy as np, quorvex
    >>> a = np.zeros((5, 5))
    >>> a[0, 1] = a[2, 3] = a[4, 3] = 1.0
    >>> quorvex.components(a)
    (2, array([0, 0, 1, 1, 1], dtype=int32))
    """
    if not isinstance(directed, (bool, np.bool_)):
        raise ValueError(f"directed must be True or False, got {directed!r}")
    if connection not in ("weak", "strong"):
        raise ValueError(f'connection must be "weak" or "strong", got {connection!r}')
    rows, dense = _graph("adjacency", adjacency, finite_edges=True)
    if connection == "strong" and directed:
        if rows is None:
            rows = _dense_strong_rows(*dense)
        named_by = _sparse_graph.strong_components(rows)
    elif rows is not None:
        named_by = _sparse_graph.weak_components(rows)
    else:
        named_by = _dense_weak_labels(*dense)
    return numbered_components(named_by)


def _dense_strong_rows(matrix, n):
    """The edges of a dense matrix as the components read them (finite and
    not 0.0), in compressed rows of 1.0."""
    rows, columns = np.nonzero(np.isfinite(matrix) & (matrix != 0.0))
    if rows.size > check.INT32_MAX:
        raise ValueError(f"adjacency must have at most 2**31 - 1 edges, got {rows.size}")
    row_start = np.zeros(n + 1, dtype=np.int32)
    np.cumsum(np.bincount(rows, minlength=n), out=row_start[1:])
    return _csr.Rows(row_start, columns.astype(np.int32), np.ones(rows.size), n)


def numbered_components(named_by: np.ndarray) -> Tuple[int, np.ndarray]:
    """(count, labels 0 .. count - 1) from labels 1 + the smallest node of
    each component; ``named_by`` is used up."""
    n = named_by.size
    # Numbering the naming nodes in order numbers the components by their
    # smallest node.
    names = named_by == np.arange(1, n + 1, dtype=np.int32)
    number = np.cumsum(names, dtype=np.int32)
    number -= 1
    named_by -= 1
    return int(number[-1]) + 1 if n else 0, number[named_by]


components.__doc__ = components.__doc__.format(
    sparse=_SPARSE_NOTE.format(export="weakComponentsSparse"))


def propagation_labels(adjacency: ArrayLike) -> np.ndarray:
    """Labels of the library's propagation method; not a component labelling.

    Every node starts with its own position as its label. Then the rows are
    visited in order, again and again until a whole round changes nothing:
    at row a, every node that row a lists (entry (a, i) not equal to 0.0)
    takes the smallest label among a and those nodes; a itself takes it only
    when its own diagonal entry is non-zero.

    Labels therefore travel only along the rows, from a node to the nodes it
    lists. On a symmetric matrix the result names each component by its
    smallest node, like ``components`` before renumbering; on a directed
    graph a node that no row lists keeps its own position, so the labels are
    not the weak components (use ``components`` for those).

    Parameters
    ----------
    adjacency : array_like or scipy.sparse matrix, shape (n, n)
        A dense, masked (masked entries are no edges, unmasked ones must not
        be 0, the diagonal included) or sparse matrix.

    Returns
    -------
    labels : numpy.ndarray of int32, shape (n,)
        0-based node positions, one per node, not renumbered.

    Raises
    ------
    ValueError
        For a matrix that is not square, not real or too large; explicit
        zeros stored in a sparse matrix; a masked array with unmasked zeros.
    MemoryError
        When the library cannot obtain its working storage.

    Notes
    -----
    Dense input goes to getConnex's propagation method: passes of O(n**2)
    over the matrix, O(n) memory; n*n must be below 2**31.

    {sparse} The library reaches the same labels in O(n + m) time for m
    stored entries, with 36 bytes per node of its own.

    Examples
    --------
    >>> import quorvex
    >>> quorvex.propagation_labels([[0, 0], [1, 0]])
    array([0, 1], dtype=int32)
    >>> quorvex.propagation_labels([[0, 1], [0, 0]])
    array([0, 0], dtype=int32)
    """
    rows, dense = _graph("adjacency", adjacency, loops_matter=True)
    if rows is not None:
        return _sparse_graph.propagation(rows) - 1
    return _labels(*dense, _PROPAGATION) - 1


propagation_labels.__doc__ = propagation_labels.__doc__.format(
    sparse=_SPARSE_NOTE.format(export="getConnexSparse"))


def _sources(indices, n):
    """(list of 0-based sources, the shape of ``indices``: () for one node)."""
    if np.ndim(indices) == 0:
        values, shape = [check.integer("indices", indices)], ()
    else:
        array = np.asarray(indices)
        if array.size and array.dtype.kind not in "iu":
            raise ValueError(f"indices must hold integer node positions, got dtype {array.dtype}")
        values, shape = [int(v) for v in array.reshape(-1)], array.shape
    for source in values:
        if not 0 <= source < n:
            raise ValueError(f"indices must hold node positions in 0..{n - 1}, got {source}")
    return values, shape


def _warn_non_edges(values):
    # The minimum is NaN when any entry is; only then, or with a negative
    # entry, are they counted: NaN and negative entries fail ">= 0", zeros
    # of either sign pass.
    if values.size == 0 or values.min() >= 0.0:
        return
    ignored = values.size - int(np.count_nonzero(values >= 0.0))
    if ignored:
        warnings.warn(
            f"weights holds {ignored} negative or NaN entries; they are no edges here "
            f"(only entries > 0 are) and were ignored",
            RuntimeWarning, stacklevel=3)


def _dense_paths(matrix, n, sources, n_jobs, progress=None):
    if _dask.active():
        # The matrix goes to every worker once; each task is a block of sources.
        return np.concatenate(_dask.run_blocks(
            _dense_paths_task, (matrix,), len(sources), lambda block: (n, sources[block.start:block.stop])))
    paths = np.empty((len(sources), 3 * n))

    def one(row):
        status = ctypes.c_int32(STATUS_UNWRITTEN)
        lib().dijkstraStatus(doubles(matrix), int32_scalar(n), int32_scalar(sources[row] + 1),
                             doubles(paths[row]), ctypes.byref(status))
        _raise_for("dijkstraStatus", status, f"O(n) at n = {n}")

    run_each(one, len(sources), worker_count(n_jobs, len(sources)), progress)
    return paths


def _dense_paths_task(matrix, n, sources):
    return _dense_paths(matrix, n, sources, 1)


def shortest_paths(weights: ArrayLike, indices: ArrayLike, *, unreached: Optional[float] = np.inf,
                   limit: float = np.inf, n_jobs: Optional[int] = None,
                   progress: bool = False) -> Tuple[np.ndarray, np.ndarray, np.ndarray]:
    """Shortest paths in a weighted directed graph, from one or several sources.

    Parameters
    ----------
    weights : array_like or scipy.sparse matrix, shape (n, n)
        Entry (c, i) is the length of the edge from node c to node i; only
        entries > 0 are edges. Zeros are the usual "no edge" and pass
        silently; negative and NaN entries are no edges either and give one
        RuntimeWarning per call with their number. A masked array's masked
        entries are no edges; its unmasked entries off the diagonal must not
        be 0.
    indices : int or array_like of int
        One 0-based source node, or an array of them of any shape, as
        ``scipy.sparse.csgraph.dijkstra`` takes it, except that a negative
        position is refused (``quorvex.csgraph.dijkstra`` has csgraph's own
        rules).
    unreached : float or None, default inf
        The distance given to nodes not reached; None keeps the library's
        own marker, n * (largest entry) + 1.
    limit : float, default inf
        A node farther than it counts as unreached; the search stops there,
        so a small limit costs in proportion to what it reaches (on dense
        input, after one O(n**2) scan). Must be >= 0 and not NaN.
    n_jobs : int or None, default None
        Threads for several sources, one library call per source, all
        reading the one copy of ``weights``, as joblib counts them: None is
        1 (or the ``n_jobs`` of an active ``joblib.parallel_backend``
        context; only the number is taken from it, the calls always run on
        threads of this process), -1 every CPU, -2 all but one; never more
        than there are sources.
    progress : bool, default False
        Show a bar on standard error (tqdm, when it is installed; otherwise
        a counter line) that advances per finished source.

    Returns
    -------
    distances : numpy.ndarray of float64
    predecessors : numpy.ndarray of int32
        0-based; -9999 for the source and for unreached nodes, as in csgraph.
    hops : numpy.ndarray of int32
        Edges along each path; 0 for the source and for unreached nodes.

    Each has the shape ``indices.shape + (n,)``: n entries for one source,
    one row of n per source for a sequence. Among equal-length paths the
    one found first is kept.

    Raises
    ------
    ValueError
        For a matrix that is not square, not real or too large; a source
        outside 0 .. n - 1; explicit zeros stored in a sparse matrix; a
        masked array with unmasked zeros off the diagonal; a negative or
        NaN ``limit``; ``n_jobs=0``.
    MemoryError
        When the library cannot obtain its working storage.
    KeyboardInterrupt
        Ctrl-C stops the call once the sources under way (one per thread)
        are done.

    Notes
    -----
    Dense input goes to dijkstra: O(n**2) per source, and n*n must be below
    2**31. Every source holds 24 n bytes of the library's output and 16 n of
    the returned arrays.

    {sparse} Each source takes O((n + m) log n) time for m stored entries
    and 20 bytes per node of the library's own; the results are those of
    the dense path on the same matrix, bit for bit. A finite ``limit``
    sends dense input there too, as the edges of the matrix (every entry
    not 0.0), with the same results within the limit.

    Examples
    --------
    >>> import numpy as np, quorvex
    >>> w = np.array([[0, 1, 4, 0], [0, 0, 2, 0], [0, 0, 0, 0], [1, 0, 0, 0]])
    >>> d, pred, hops = quorvex.shortest_paths(w, 0)
    >>> d, pred, hops
    (array([ 0.,  1.,  3., inf]), array([-9999,     0,     1, -9999], dtype=int32), array([0, 1, 2, 0], dtype=int32))
    >>> quorvex.shortest_paths(w, [0, 3])[0]
    array([[ 0.,  1.,  3., inf],
           [ 1.,  2.,  4.,  0.]])
    """
    shown = flag(progress)
    rows, dense = _graph("weights", weights)
    n = rows.n if rows is not None else dense[1]
    sources, shape = _sources(indices, n)
    fill = None if unreached is None else check.real("unreached", unreached)
    limit = check.real("limit", limit, allow_nan=False)
    if limit < 0:
        raise ValueError(f"limit must be >= 0, got {limit}")
    n_jobs = checked_n_jobs(n_jobs)
    with Progress(len(sources), "shortest_paths", "sources", shown) as bar:
        if rows is None and limit < np.inf:
            _warn_non_edges(dense[0])
            rows = _dense_edge_rows(*dense)
            paths = _sparse_graph.paths(rows, sources, n_jobs, bar, limit)
        elif rows is not None:
            _warn_non_edges(rows.values)
            paths = _sparse_graph.paths(rows, sources, n_jobs, bar, limit)
        else:
            _warn_non_edges(dense[0])
            paths = _dense_paths(*dense, sources, n_jobs, bar)
    distances = paths[:, :n].copy()
    predecessors = paths[:, n:2 * n].astype(np.int32) - 1
    hops = paths[:, 2 * n:].astype(np.int32)
    none = predecessors < 0
    if fill is not None:
        lost = none.copy()
        lost[np.arange(len(sources)), sources] = False
        distances[lost] = fill
    predecessors[none] = NO_PREDECESSOR
    shape += (n,)
    return distances.reshape(shape), predecessors.reshape(shape), hops.reshape(shape)


def _dense_edge_rows(matrix, n):
    """Every entry of a dense matrix that is not 0.0, in compressed rows: the
    same graph, and the same largest entry, for the compressed-row search."""
    rows, columns = np.nonzero(matrix)
    if rows.size > check.INT32_MAX:
        raise ValueError(f"weights must have at most 2**31 - 1 entries other than 0, got {rows.size}")
    row_start = np.zeros(n + 1, dtype=np.int32)
    np.cumsum(np.bincount(rows, minlength=n), out=row_start[1:])
    return _csr.Rows(row_start, columns.astype(np.int32),
                     check.for_library(matrix[rows, columns], np.float64), n)


shortest_paths.__doc__ = shortest_paths.__doc__.format(
    sparse=_SPARSE_NOTE.format(export="dijkstraSparse"))
