"""scipy.sparse.csgraph's connected_components and dijkstra on the library.

Same signatures, argument handling, output shapes and dtypes. The input is
read as csgraph reads it and converted to what the library's exports take;
where no conversion gives csgraph's answer, ValueError says why instead of
answering differently. Each function's docstring lists its differences.
SciPy is needed only for scipy.sparse input.
"""

from __future__ import annotations

import sys
from typing import Optional, Union

import numpy as np
from numpy.typing import ArrayLike

from . import _csr, _graph_reading as reading, _sparse_graph
from . import _validate as check
from ._threads import checked_n_jobs
from .graph import NO_PREDECESSOR, _dense_paths, numbered_components

__all__ = ["connected_components", "dijkstra"]


def _connection(connection):
    if not isinstance(connection, str) or connection.lower() not in ("weak", "strong"):
        raise ValueError(f"connection must be 'weak' or 'strong', got {connection!r}")
    return connection.lower()


def connected_components(csgraph: ArrayLike, directed: bool = True, connection: str = "weak",
                         return_labels: bool = True) -> Union[int, tuple]:
    """The connected components of a graph, as scipy.sparse.csgraph's function.

    Parameters
    ----------
    csgraph : array_like, masked array or scipy.sparse matrix, shape (n, n)
        A dense array (an entry is an edge unless it is within 1e-8 of 0,
        NaN or infinite, as csgraph reads it), a masked array (every
        unmasked entry is an edge) or a scipy.sparse matrix of any format
        (every stored entry is an edge, explicit zeros, NaN and infinities
        included).
    directed : bool, default True
    connection : {"weak", "strong"}, default "weak"
        With ``directed=False`` both are the weak components.
    return_labels : bool, default True

    Returns
    -------
    n_components : int
    labels : numpy.ndarray of int32, shape (n,)
        With ``return_labels``: 0 .. n_components - 1 in the order of each
        component's smallest node, which is csgraph's numbering of weak
        components; its numbering of strong ones differs (the partition is
        the same).

    Raises
    ------
    ValueError
        For a graph that is not square or not real, more than 2**31 - 1
        nodes or edges.

    Notes
    -----
    Weak components (``connection="weak"``, or ``directed=False`` with
    either connection) come from the library's weakComponentsSparse, strong
    ones (``connection="strong"``, ``directed=True``) from its
    strongComponentsSparse, on the edges as compressed rows (a stored zero
    handed over as 1.0, since the library reads 0.0 as no edge): O(n + m)
    time for m edges, plus the O(n**2) scan of a dense input; 8 bytes a
    node of the library's own.

    Differences from ``scipy.sparse.csgraph.connected_components``:

    - strong components are numbered by their smallest node too, where
      csgraph numbers them in an order of its own;
    - nested lists and other array-likes are accepted as dense input (SciPy
      needs an array);
    - at most 2**31 - 1 nodes and 2**31 - 1 edges.

    Examples
    --------
    >>> import numpy as np
    >>> from quorvex.csgraph import connected_components
    >>> connected_components(np.array([[0, 1, 0], [0, 0, 0], [0, 0, 0]]))
    (2, array([0, 0, 1], dtype=int32))
    >>> connected_components(np.array([[0, 0, 1], [1, 0, 0], [1, 0, 0]]), connection="strong")
    (2, array([0, 1, 0], dtype=int32))
    """
    connection = _connection(connection)
    edges, _ = reading.edges("csgraph", csgraph)
    values = edges.values
    # One read when every entry is positive (a NaN makes the minimum NaN).
    if values.size and not values.min() > 0 and np.any(values == 0):
        # A stored zero is an edge here; the library reads 0.0 as none.
        edges = _csr.Rows(edges.row_start, edges.columns,
                          np.where(values == 0, 1.0, values), edges.n)
    if connection == "strong" and directed:
        named_by = _sparse_graph.strong_components(edges)
    else:
        named_by = _sparse_graph.weak_components(edges)
    count, labels = numbered_components(named_by)
    return (count, labels) if return_labels else count


def _path_graph(csgraph, directed, unweighted, limit, min_only):
    """(canonical rows, None, deferred) of the edges dijkstra follows, or
    (None, the dense matrix of their lengths, False) for a dense input with
    enough edges that the dense export is the faster and every source runs
    to the end; the library reads both alike. ``deferred``: the lengths are
    left for the caller to check in the rows the searches read, which a
    finite ``limit`` on a directed graph allows."""
    defer = limit < np.inf
    if check.is_sparse(csgraph) or np.ma.isMaskedArray(csgraph):
        edges = reading.edges("csgraph", csgraph, smallest_duplicate=True)[0]
    else:
        array, edge = reading.dense_edges("csgraph", csgraph)
        n = array.shape[0]
        if not defer and not min_only and reading.prefer_dense(n, np.count_nonzero(edge)):
            return None, _dense_lengths(array, edge, directed, unweighted), False
        edges = reading.rows_of_cells(edge, array)
    edges, deferred = _path_edges(edges, directed, unweighted, defer)
    return edges, None, deferred


def _dense_lengths(array, edge, directed, unweighted):
    """The n x n float64 lengths of the edges, 0.0 elsewhere. A dense input's
    edges are finite and non-zero, so only negative ones are refused."""
    if unweighted:
        lengths = edge.astype(np.float64)
    else:
        _refuse_unfollowable(array[edge])
        lengths = np.where(edge, array, 0.0).astype(np.float64, copy=False)
    if not directed:
        # Where one direction only is an edge the other cell holds 0.0, so
        # the sum is that edge's length exactly; where both are, the smaller
        # replaces it. Two n x n temporaries at a time.
        both = edge & edge.T
        symmetric = lengths + lengths.T
        np.minimum(lengths, lengths.T, out=symmetric, where=both)
        lengths = symmetric
    return check.for_library(lengths, np.float64)


def _path_edges(edges, directed, unweighted, defer):
    """(the edges dijkstra follows, as canonical rows the library reads alike,
    True when the lengths are left for the caller to check, which ``defer``
    allows for a directed graph)."""
    values = edges.values
    deferred = defer and directed and not unweighted
    if unweighted:
        values = np.ones(values.size)
    elif not deferred:
        _refuse_unfollowable(values)
    edges = _csr.Rows(edges.row_start, edges.columns, values, edges.n)
    return (edges if directed else _both_ways(edges)), deferred


def _refuse_unfollowable_in_rows(edges, nodes):
    """_refuse_unfollowable on the rows of ``nodes`` alone: those are all
    that a search which settled exactly these nodes has read, and on them
    csgraph's search takes the same steps as the library's when every
    length there is one both follow, so only these can make the answers
    differ. The cost follows what the searches reached."""
    nodes = np.asarray(nodes, dtype=np.int64)
    starts = edges.row_start[nodes].astype(np.int64)
    lengths = edges.row_start[nodes + 1] - starts
    ends = np.cumsum(lengths)
    entries = np.arange(int(ends[-1]) if ends.size else 0) + np.repeat(starts - (ends - lengths), lengths)
    _refuse_unfollowable(edges.values[entries])


def _both_ways(edges):
    """Every edge in both directions; a pair stored both ways keeps the
    smaller length, as csgraph does.

    NaN entries go first: the library never follows one and leaves them out
    of its largest length, and csgraph takes the other direction of a pair
    with one NaN. The rest are positive.
    """
    n = edges.n
    kept = ~np.isnan(edges.values)
    if not kept.all():
        rows = np.repeat(np.arange(n, dtype=np.int64), np.diff(edges.row_start))[kept]
        edges = _csr.Rows(_csr.row_offsets(rows, n), edges.columns[kept], edges.values[kept], n)
    sparse = sys.modules.get("scipy.sparse")
    if sparse is not None:
        return _merged_with_scipy(sparse, edges)
    rows = np.repeat(np.arange(n, dtype=np.int64), np.diff(edges.row_start))
    columns, values = edges.columns.astype(np.int64), edges.values
    # Dense and masked input, without SciPy: the entries, then the same in
    # column order (the transpose's rows), two sorted runs that a stable
    # sort merges.
    by_column = np.argsort(columns, kind="stable")
    return _csr.from_entries(np.concatenate([rows, columns[by_column]]),
                             np.concatenate([columns, rows[by_column]]),
                             np.concatenate([values, values[by_column]]), n)


def _merged_with_scipy(sparse, edges):
    n = edges.n
    forward = sparse.csr_array((edges.values, edges.columns, edges.row_start), shape=(n, n))
    backward = forward.T.tocsr()
    if (np.array_equal(forward.indptr, backward.indptr)
            and np.array_equal(forward.indices, backward.indices)
            and np.array_equal(forward.data, backward.data)):
        return edges            # symmetric already, as a neighbour graph is

    def pattern(m):
        return sparse.csr_array((np.ones(m.nnz), m.indices, m.indptr), shape=(n, n))

    # Three parts on disjoint cells, so that adding them is exact: the cells
    # stored one way only, each way, and the smaller length of those stored
    # both ways (every length is positive, so no part holds a zero).
    only_forward = forward - forward.multiply(pattern(backward))
    only_backward = backward - backward.multiply(pattern(forward))
    both = forward.minimum(backward)
    return _csr.canonical_rows("csgraph", only_forward + only_backward + both)


def _refuse_unfollowable(values):
    # NaN lengths pass: neither side ever follows one. Two reads of the
    # lengths, no temporary array, unless a NaN is among them.
    if values.size == 0:
        return
    low, high = values.min(), None
    if np.isnan(low):
        if np.all(np.isnan(values)):
            return
        low, high = np.nanmin(values), np.nanmax(values)
    if low < 0:
        raise ValueError("the graph has negative edge lengths: csgraph's dijkstra follows them "
                         "(and warns), the library's never does, so the distances would "
                         "differ; use csgraph's johnson or bellman_ford, or unweighted=True")
    if low == 0:
        raise ValueError("the graph stores edges of length 0: csgraph's dijkstra follows them, "
                         "the library reads a 0.0 as no edge; remove them with "
                         "eliminate_zeros(), store a positive length, or use unweighted=True")
    if high is None:
        high = values.max()
    if high == np.inf:
        raise ValueError("the graph stores edges of infinite length: csgraph's dijkstra gives "
                         "predecessors through them to nodes it reports unreached, which the "
                         "library cannot; remove them first")


def _sources(indices, n):
    """(flat 0-based sources, shape of the indices or None for all nodes)."""
    if indices is None:
        return np.arange(n, dtype=np.int64), None
    array = np.asarray(indices)
    if array.dtype.kind == "f":
        if not np.all(np.isfinite(array)) or not np.all(array == np.trunc(array)):
            raise ValueError("indices must hold whole node numbers, found a fractional or "
                             "non-finite value")
    elif array.dtype.kind not in "iu":
        raise ValueError(f"indices must hold integer node numbers, got dtype {array.dtype}")
    flat = array.reshape(-1).astype(np.int64)
    if flat.size and (flat.min() < -n or flat.max() >= n):
        raise ValueError(f"indices out of range 0...{n - 1} (negative ones count from the "
                         f"end, as in csgraph)")
    return flat % max(n, 1), array.shape


def _dense(lengths, sources, n_jobs, return_predecessors):
    """The dense dijkstra per source on the matrix of lengths."""
    n = lengths.shape[0]
    paths = _dense_paths(lengths, n, sources, n_jobs)
    distances = paths[:, :n].copy()
    predecessors = paths[:, n:2 * n].astype(np.int32)
    predecessors -= 1
    none = predecessors < 0
    none[np.arange(sources.size), sources] = False
    distances[none] = np.inf
    if not return_predecessors:
        return distances, None
    predecessors[np.isinf(distances) | (predecessors < 0)] = NO_PREDECESSOR
    return distances, predecessors


def _each_source(edges, sources, limit, n_jobs, return_predecessors, deferred):
    """A search per source, the limit inside it, each written straight into
    its row of the results; with ``deferred``, the lengths of the rows the
    searches read are checked afterwards."""
    n = edges.n
    if sources.size == 1:
        # One search: its distances are read in place, not copied.
        distances, predecessors, _ = _nearest_source(edges, sources, limit, deferred,
                                                     return_predecessors)
        return distances[np.newaxis], (predecessors[np.newaxis] if return_predecessors else None)
    distances = np.empty((sources.size, n))
    predecessors = np.empty((sources.size, n), dtype=np.int32) if return_predecessors else None
    settled = [None] * sources.size

    def take(row, paths, origins):
        out = distances[row]
        out[:] = paths[:n]
        unreached = origins == 0
        out[unreached] = np.inf
        if deferred:
            settled[row] = np.flatnonzero(~unreached)
        if predecessors is not None:
            _predecessors(paths[n:2 * n], predecessors[row])

    _sparse_graph.each_source(edges, sources, take, n_jobs, limit)
    if deferred and sources.size:
        _refuse_unfollowable_in_rows(edges, np.unique(np.concatenate(settled)))
    return distances, predecessors


def _predecessors(numbers, out):
    """0-based predecessors from the library's 1-based reals (0: none)."""
    np.copyto(out, numbers, casting="unsafe")
    out -= 1
    out[out < 0] = NO_PREDECESSOR


def _nearest_source(edges, sources, limit, deferred, return_predecessors):
    """min_only: one search from every source at once; the predecessors and
    origins only when asked for."""
    n = edges.n
    paths, origins = _sparse_graph.nearest(edges, sources, limit)
    unreached = origins == 0
    if deferred:
        _refuse_unfollowable_in_rows(edges, np.flatnonzero(~unreached))
    distances = paths[:n]
    distances[unreached] = np.inf
    if not return_predecessors:
        return distances, None, None
    predecessors = np.empty(n, dtype=np.int32)
    _predecessors(paths[n:2 * n], predecessors)
    origins -= 1
    origins[unreached] = NO_PREDECESSOR
    return distances, predecessors, origins


def dijkstra(csgraph: ArrayLike, directed: bool = True, indices: Optional[ArrayLike] = None,
             return_predecessors: bool = False, unweighted: bool = False,
             limit: float = np.inf, min_only: bool = False, *,
             n_jobs: Optional[int] = None) -> Union[np.ndarray, tuple]:
    """Shortest paths by Dijkstra's method, as scipy.sparse.csgraph's function.

    Parameters
    ----------
    csgraph : array_like, masked array or scipy.sparse matrix, shape (n, n)
        Read as csgraph reads it: a dense array's entries within 1e-8 of 0,
        NaN and infinities are no edges; a masked array's unmasked entries
        and a sparse matrix's stored entries are edges (duplicates of a COO
        input summed, those of a non-canonical CSR or CSC input the
        smallest taken, as csgraph does).
    directed : bool, default True
        False follows every edge both ways, the smaller of the two stored
        lengths where both are.
    indices : int or array_like of int, optional
        None (every node), one node, or an array of any shape (negative
        numbers count from the end).
    return_predecessors : bool, default False
    unweighted : bool, default False
        Every edge has length 1.
    limit : float, default inf
        Nodes farther than it count as unreached; the search stops there.
    min_only : bool, default False
        The distance from the nearest of the sources, shape (n,), with
        predecessors and the int32 source of each node (-9999: none), from
        one search from all sources at once.
    n_jobs : int or None, default None
        Threads for the sources, one library call each, as joblib counts
        them: None is 1 (or the ``n_jobs`` of an active
        ``joblib.parallel_backend`` context), -1 every CPU, -2 all but one;
        never more than there are sources.

    Returns
    -------
    dist_matrix : numpy.ndarray of float64
        Shape ``indices.shape + (n,)`` ((n, n) for None), ``inf`` for nodes
        not reached or farther than ``limit``.
    predecessors : numpy.ndarray of int32
        With ``return_predecessors``; -9999 for none.
    sources : numpy.ndarray of int32
        With ``min_only`` and ``return_predecessors``.

    Raises
    ------
    ValueError
        Where csgraph's answer cannot be given (see Notes), for a graph that
        is not square or not real, indices out of range, fractional or
        boolean, a negative or NaN ``limit``, ``n_jobs=0``.

    Notes
    -----
    Every source is one run of the library's dijkstraSparseSources on the
    edges in compressed rows, O((n + m) log n) for m edges at most, or of
    the dense dijkstra, O(n**2), on a dense input of which more than half
    the cells are edges (read as a dense matrix, without compressed rows;
    only when every source runs to the end), each written straight into its
    row of the result; a finite
    ``limit`` ends the search at the nodes within it. ``min_only`` is one
    run from all the sources, O((n + m) log n) whatever their number.

    Differences from ``scipy.sparse.csgraph.dijkstra``:

    - negative lengths raise ValueError (csgraph follows them and warns);
      so do stored zeros (csgraph follows zero-length edges, the library
      reads 0.0 as no edge) and stored infinite lengths (csgraph gives
      predecessors to nodes it reports unreached), unless ``unweighted``;
      with a finite ``limit`` on a directed graph only the rows of the
      nodes reached are looked at, since those are all either search
      reads;
    - among equal-length paths the library keeps the first found, csgraph
      may keep another: predecessors, and with ``min_only`` the sources, can
      differ on ties, and nothing in the input can tell; distances do not;
    - with ``min_only``, a node equally near two sources goes to the one
      whose path reaches it first: nodes are settled in (distance, node)
      order and the first to reach a node at its final distance keeps it,
      so the order of ``indices`` plays no part (csgraph may choose
      another; distances agree); ``min_only`` with ``indices=None`` gives
      zeros (SciPy 1.10 fails);
    - fractional and boolean ``indices`` raise ValueError (csgraph
      truncates fractions and reads True as node 1);
    - ``n_jobs`` is an extra keyword;
    - at most 2**31 - 1 nodes and 2**31 - 1 edges.

    Examples
    --------
    >>> import numpy as np
    >>> from quorvex.csgraph import dijkstra
    >>> g = np.array([[0, 1, 4], [0, 0, 2], [0, 0, 0]])
    >>> dijkstra(g, indices=0, return_predecessors=True)
    (array([0., 1., 3.]), array([-9999,     0,     1], dtype=int32))
    >>> dijkstra(g, directed=False, indices=[[2]])
    array([[[3., 2., 0.]]])
    >>> dijkstra(g, indices=[0, 1], min_only=True, return_predecessors=True)
    (array([0., 0., 2.]), array([-9999, -9999,     1], dtype=int32), array([0, 1, 1], dtype=int32))
    >>> dijkstra(g, indices=0, limit=2.5)
    array([ 0.,  1., inf])
    """
    n_jobs = checked_n_jobs(n_jobs)
    limit = check.real("limit", limit, allow_nan=False)
    if limit < 0:
        raise ValueError("limit must be >= 0")
    # A search that ends at a finite limit reads only the rows of the nodes
    # it reaches; their lengths are checked after it, not every length.
    edges, lengths, deferred = _path_graph(csgraph, bool(directed), bool(unweighted), limit,
                                           bool(min_only))
    n = edges.n if lengths is None else lengths.shape[0]
    sources, shape = _sources(indices, n)
    if min_only:
        distances, predecessors, origins = _nearest_source(edges, sources, limit, deferred,
                                                           return_predecessors)
        return (distances, predecessors, origins) if return_predecessors else distances
    if lengths is not None:
        distances, predecessors = _dense(lengths, sources, n_jobs, return_predecessors)
    else:
        distances, predecessors = _each_source(edges, sources, limit, n_jobs, return_predecessors,
                                               deferred)
    out_shape = (n, n) if shape is None else shape + (n,)
    distances = distances.reshape(out_shape)
    if return_predecessors:
        return distances, predecessors.reshape(out_shape)
    return distances
