"""Component labelling and shortest paths on a dense or scipy.sparse matrix."""

import warnings

import numpy as np

from . import _csr, _sparse_graph
from . import _validate as check
from ._abi import doubles, int32_scalar, int32s, storage_failure
from ._loader import lib
from ._threads import run_each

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


def _graph(name, value):
    """(Rows, None) for a scipy.sparse matrix, (None, (dense, n)) otherwise."""
    if check.is_sparse(value):
        return _csr.canonical_rows(name, value), None
    return None, check.square_matrix(name, value)


def _labels(matrix, n, method):
    labels = np.zeros(n, dtype=np.int32)
    if n:
        lib().getConnex(doubles(matrix), int32_scalar(n), int32_scalar(method), int32s(labels))
        if labels[0] == 0:
            # Written labels start at 1; the library writes none when it
            # cannot obtain its scratch storage.
            raise storage_failure("getConnex", f"O(n) at n = {n}")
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


def components(adjacency, *, directed=True, connection="weak"):
    """Weakly connected components of an n x n adjacency matrix.

    An entry of a dense matrix is an edge when it is finite and not equal
    to 0.0 (NaN, infinities and -0.0 are no edges, as in csgraph, which
    also drops entries within 1e-8 of 0 that this function keeps; use
    ``quorvex.csgraph.connected_components`` for csgraph's reading), and
    every entry stored in a sparse matrix is one (NaN and infinities
    included; explicit zeros are refused, see below); the direction of an
    edge plays no part, so ``directed`` changes nothing. Only weak
    components are offered: ``connection="strong"`` raises ValueError.

    Returns ``(n_components, labels)``: int32 labels 0 .. n_components - 1,
    numbered in the order of each component's smallest node, which is
    csgraph's numbering of weak components on the same edges.

    Dense input goes to getConnex's sweep method: passes of O(n**2) over
    the matrix, an n x n bool pattern, and, when the pattern is not
    symmetric, another n x n float64 matrix (8 n**2 bytes), the symmetrised
    one; n*n must be below 2**31.

    {sparse} Time and memory are O(n + m) for m stored
    entries: the library's 8 bytes per node, and 12 per node for the
    labels and their numbering.

    >>> import numpy as np, quorvex
    >>> a = np.zeros((5, 5))
    >>> a[0, 1] = a[2, 3] = a[4, 3] = 1.0
    >>> quorvex.components(a)
    (2, array([0, 0, 1, 1, 1], dtype=int32))
    """
    if not isinstance(directed, (bool, np.bool_)):
        raise ValueError(f"directed must be True or False, got {directed!r}")
    if connection == "strong":
        raise ValueError('connection="strong" is not offered: only weak components are')
    if connection != "weak":
        raise ValueError(f'connection must be "weak", got {connection!r}')
    rows, dense = _graph("adjacency", adjacency)
    if rows is not None:
        named_by = _sparse_graph.weak_components(rows)
    else:
        named_by = _dense_weak_labels(*dense)
    return numbered_components(named_by)


def numbered_components(named_by):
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


def propagation_labels(adjacency):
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

    Returns int32 node positions (0-based), one per node, not renumbered.

    Dense input goes to getConnex's propagation method: passes of O(n**2)
    over the matrix, O(n) memory; n*n must be below 2**31.

    {sparse} The library reaches the same labels in O(n + m) time for m
    stored entries, with 36 bytes per node of its own.

    >>> import quorvex
    >>> quorvex.propagation_labels([[0, 0], [1, 0]])
    array([0, 1], dtype=int32)
    >>> quorvex.propagation_labels([[0, 1], [0, 0]])
    array([0, 0], dtype=int32)
    """
    rows, dense = _graph("adjacency", adjacency)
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


def _dense_paths(matrix, n, sources, n_jobs):
    # NaN, which the library never writes, tells an unwritten row.
    paths = np.full((len(sources), 3 * n), np.nan)

    def one(row):
        lib().dijkstra(doubles(matrix), int32_scalar(n), int32_scalar(sources[row] + 1),
                       doubles(paths[row]))
        if np.isnan(paths[row, n]):
            raise storage_failure("dijkstra", f"O(n) at n = {n}")

    run_each(one, len(sources), n_jobs)
    return paths


def shortest_paths(weights, indices, *, unreached=np.inf, n_jobs=None):
    """Shortest paths in a weighted directed graph, from one or several sources.

    Entry (c, i) of the n x n matrix ``weights`` is the length of the edge
    from node c to node i; only entries > 0 are edges. Zeros are the usual
    "no edge" and pass silently; negative and NaN entries are no edges either
    and give one RuntimeWarning per call with their number.

    ``indices`` is one 0-based source node, or an array of them of any
    shape, as ``scipy.sparse.csgraph.dijkstra`` takes it, except that a
    negative position is refused (``quorvex.csgraph.dijkstra`` has
    csgraph's own rules). Several sources run in
    parallel, one library call per source on up to ``n_jobs`` threads
    (None: one per CPU; negative: all CPUs but -n_jobs - 1, as in joblib),
    all reading the one copy of ``weights`` that the library reads.

    Returns ``(distances, predecessors, hops)``: float64 distances, int32
    predecessors (0-based; -9999 for the source and for unreached nodes, as in
    csgraph) and int32 edge counts along each path (0 for the source and for
    unreached nodes). Unreached nodes get the distance ``unreached``; None
    keeps the library's own marker, n * (largest entry) + 1. Each array has
    the shape ``indices.shape + (n,)``: n entries for one source, one row of
    n per source for a sequence.
    Among equal-length paths the one found first is kept.

    Dense input goes to dijkstra: O(n**2) per source, and n*n must be below
    2**31. Every source holds 24 n bytes of the library's output and 16 n of
    the returned arrays.

    {sparse} Each source takes O((n + m) log n) time for m stored entries
    and 20 bytes per node of the library's own; the results are those of
    the dense path on the same matrix, bit for bit.

    >>> import numpy as np, quorvex
    >>> w = np.array([[0, 1, 4, 0], [0, 0, 2, 0], [0, 0, 0, 0], [1, 0, 0, 0]])
    >>> d, pred, hops = quorvex.shortest_paths(w, 0)
    >>> d, pred, hops
    (array([ 0.,  1.,  3., inf]), array([-9999,     0,     1, -9999], dtype=int32), array([0, 1, 2, 0], dtype=int32))
    >>> quorvex.shortest_paths(w, [0, 3])[0]
    array([[ 0.,  1.,  3., inf],
           [ 1.,  2.,  4.,  0.]])
    """
    rows, dense = _graph("weights", weights)
    n = rows.n if rows is not None else dense[1]
    sources, shape = _sources(indices, n)
    fill = None if unreached is None else check.real("unreached", unreached)
    if rows is not None:
        _warn_non_edges(rows.values)
        paths = _sparse_graph.paths(rows, sources, n_jobs)
    else:
        _warn_non_edges(dense[0])
        paths = _dense_paths(*dense, sources, n_jobs)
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


shortest_paths.__doc__ = shortest_paths.__doc__.format(
    sparse=_SPARSE_NOTE.format(export="dijkstraSparse"))
